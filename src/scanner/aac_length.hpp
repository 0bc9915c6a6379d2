#pragma once
// The length of a raw AAC (ADTS) stream, which TagLib does not measure.
#include <filesystem>
#include <optional>

namespace orvanta::scanner {

// Seconds, from libavformat; none when the file cannot be probed.
std::optional<double> aac_duration(const std::filesystem::path& path);

}  // namespace orvanta::scanner
