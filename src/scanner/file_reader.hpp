#pragma once
// One audio file to a ScannedSong: tags, properties, file-name and folder
// fallbacks, and its cover art (embedded, saved to the artwork folder, or the folder's).
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/upsert.hpp"

namespace orvanta::scanner {

// Shared by every read of one scan run or watcher batch.
struct ArtworkContext {
  explicit ArtworkContext(std::filesystem::path folder) : artwork_dir(std::move(folder)) {}
  std::filesystem::path artwork_dir;
  std::mutex m;
  std::map<std::string, std::optional<std::string>> folder_covers;  // folder -> cover path text
  // Cover file names a reader is checking or writing now, and the signal that one is done.
  std::vector<std::string_view> covers_in_hand;
  std::condition_variable cover_done;
};

// (size, mtime seconds), symlinks followed; nullopt when unreadable or before the epoch.
std::optional<std::pair<int64_t, int64_t>> file_size_mtime(const std::filesystem::path& path);
std::optional<std::pair<int64_t, int64_t>> file_size_mtime(const char* path);

// Never fails: an unreadable file gives the fallback record.
library::ScannedSong read_audio_file(const std::filesystem::path& path, const std::filesystem::path& library_folder,
                                     ArtworkContext& ctx);

}  // namespace orvanta::scanner
