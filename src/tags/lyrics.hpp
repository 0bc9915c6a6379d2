#pragma once
// Lyrics of a song: a sidecar .lrc file next to the audio file, else the tag.
#include <optional>
#include <string>
#include <vector>

#include "lib/json.hpp"

namespace orvanta::tags {

struct LyricsResult {
  std::string source;  // "lrc" or "tag"
  std::string text;
};
Json lyrics_json(const std::optional<LyricsResult>& r);

// The sidecar paths to try, in order: the extension replaced by lrc, LRC, Lrc.
std::vector<std::string> sidecar_paths(const std::string& audio_path);

// The largest sidecar read; bigger files are passed over.
inline constexpr size_t kMaxSidecarBytes = 4u << 20;

// Reads a sidecar: regular files only, at most kMaxSidecarBytes; invalid UTF-8 is
// replaced and leading byte order marks are removed. nullopt when absent,
// unreadable, too big, not a regular file, or blank.
std::optional<std::string> read_sidecar(const std::string& path);

// Sidecars first, then the tag's lyrics; nullopt when neither has any.
std::optional<LyricsResult> find_lyrics(const std::string& audio_path);

}  // namespace orvanta::tags
