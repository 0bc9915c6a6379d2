/*
 * Tells what a station link points at from its text alone, and picks the stream address out of a
 * playlist body. Nothing is fetched here: a caller classifies the link, downloads the playlist
 * itself and hands the text over.
 */
#include "radio/playlist.hpp"

#include "lib/text.hpp"

namespace orvanta::radio {

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

LinkKind link_kind(std::string_view url) {
  std::string base = text::to_lower(url);
  base = base.substr(0, base.find('?'));
  if (ends_with(base, ".m3u8")) return LinkKind::Hls;
  if (ends_with(base, ".pls") || ends_with(base, ".m3u")) return LinkKind::Playlist;
  return LinkKind::Stream;
}

std::optional<std::string> playlist_stream(std::string_view body) {
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t eol = body.find('\n', pos);
    std::string_view raw = body.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? body.size() + 1 : eol + 1;
    std::string line = text::valid_trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    std::string candidate = line;
    size_t eq = line.find('=');
    if (eq != std::string::npos && starts_with(text::to_lower(line.substr(0, eq)), "file"))
      candidate = text::valid_trimmed(line.substr(eq + 1));
    if (starts_with(candidate, "http://") || starts_with(candidate, "https://")) return candidate;
  }
  return std::nullopt;
}

}  // namespace orvanta::radio
