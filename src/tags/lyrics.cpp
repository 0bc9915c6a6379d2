/*
 * Finds a song's lyrics by trying the sidecar files in order and then the audio file's own tag. A
 * sidecar that can't be used counts as absent, so the search moves on to the next source.
 */
#include "tags/lyrics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "lib/unique_fd.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {

Json lyrics_json(const std::optional<LyricsResult>& r) {
  if (!r) return nullptr;
  Json j = Json::object();
  j["source"] = r->source;
  j["text"] = r->text;
  return j;
}

std::vector<std::string> sidecar_paths(const std::string& audio_path) {
  auto slash = audio_path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  auto dot = audio_path.rfind('.');
  // Only a dot inside the file name, past its first character, starts an extension: "/m/a.b.flac"
  // gives "/m/a.b", while "/m/.hidden" and "/m.x/song" stay whole.
  std::string base = (dot == std::string::npos || dot <= name_start) ? audio_path : audio_path.substr(0, dot);
  return {base + ".lrc", base + ".LRC", base + ".Lrc"};
}

std::optional<std::string> read_sidecar(const std::string& path) {
  // O_NONBLOCK: opening a FIFO that happens to carry the name must not wait for a writer.
  RegularFile file = open_regular_file(path.c_str());
  if (!file.fd || static_cast<uint64_t>(file.st.st_size) > kMaxSidecarBytes) return std::nullopt;
  const int fd = file.fd.get();
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // The size is checked again while reading, because the file may have grown since its size was
    // taken.
    if (data.size() > kMaxSidecarBytes) return std::nullopt;
  }
  std::string text = text::valid_utf8(data);
  static const std::string bom = "\xEF\xBB\xBF";
  // Marks are skipped in a loop, so several in a row all go.
  size_t start = 0;
  while (text.compare(start, bom.size(), bom) == 0) start += bom.size();
  text.erase(0, start);
  if (text::is_blank(text)) return std::nullopt;
  return text;
}

std::optional<LyricsResult> find_lyrics(const std::string& audio_path) {
  for (const auto& p : sidecar_paths(audio_path))
    if (auto text = read_sidecar(p)) return LyricsResult{"lrc", std::move(*text)};
  // An AppError from reading the tags means no lyrics here, not a failed call.
  try {
    auto tags = read_file_tags(audio_path);
    if (tags.fields.lyrics) return LyricsResult{"tag", *tags.fields.lyrics};
  } catch (const AppError&) {
  }
  return std::nullopt;
}

}  // namespace orvanta::tags
