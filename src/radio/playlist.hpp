#pragma once
// What a station link names: an HLS stream, a .pls or .m3u playlist, or a stream;
// and the stream a playlist names.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::radio {

enum class LinkKind { Stream, Playlist, Hls };

// Decided by the lower-cased link cut at its first "?".
LinkKind link_kind(std::string_view url);

// The first entry (a line, or the value of a File<n>= line) that begins with
// "http://" or "https://"; comments and blank lines are skipped.
std::optional<std::string> playlist_stream(std::string_view body);

}  // namespace orvanta::radio
