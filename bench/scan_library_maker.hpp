#pragma once
// Makes a folder of many small tagged audio files for the scan benchmark: copies
// of the committed fixtures, each retagged with TagLib (distinct titles, albums,
// artists; one cover picture per album on the formats that carry one).
#include <cstddef>
#include <filesystem>
#include <vector>

namespace orvanta::bench {

// The committed fixtures: $ORVANTA_SOURCE_DIR, or found above the program or
// the working folder; empty when not found.
std::filesystem::path find_audio_fixtures();

// The files make_scan_library writes under `root`, without writing them.
std::vector<std::filesystem::path> scan_library_files(const std::filesystem::path& root, size_t count);

// Returns the files written, `count` of them, in album folders of 10 under
// artist folders of 10 albums.
std::vector<std::filesystem::path> make_scan_library(const std::filesystem::path& root, size_t count);

}  // namespace orvanta::bench
