/*
 * Builds the names and texts an export needs. sanitize_file_name makes a single component out of
 * free text; export_file_names puts a number before each title, passes it through that function
 * and adds the source's extension. Lengths are limited twice, in code points and then in bytes,
 * with room kept for the partial file's affixes. write_m3u pairs songs with those names by index,
 * so both lists must keep the same order. removable_volume works on the path's text alone and
 * never touches the disk.
 */
#include "export/file_names.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "lib/file_name_bytes.hpp"
#include "lib/text.hpp"

namespace orvanta::exports {

namespace {

constexpr size_t kMaxNameChars = 120;
// What the partial file adds to a song's name: "." before it, ".partial" after.
constexpr size_t kPartialBytes = 9;
// An extension never takes the whole name: this much stays for a counter that ties
// equal names apart.
constexpr size_t kLeastBaseBytes = 16;

bool is_refused(char32_t c) {
  // The control ranges, then the punctuation that Windows and FAT drives don't allow in names.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|': return true;
    default: return false;
  }
}

void drop_trailing_dots_and_spaces(std::u32string& s) {
  while (!s.empty() && (s.back() == U'.' || s.back() == U' ')) s.pop_back();
}

void drop_trailing_dots_and_spaces(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

void trim_space(std::u32string& s) {
  size_t b = 0;
  while (b < s.size() && text::is_white_space(s[b])) ++b;
  size_t e = s.size();
  while (e > b && text::is_white_space(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

// Line breaks and other control characters in a playlist entry would start a new
// line that players read as a file name: they become spaces.
std::string one_line(std::string_view text) {
  std::u32string s = text::to_code_points(text);
  for (char32_t& c : s)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) c = U' ';
  return text::to_utf8(s);
}

// The extension of a source path: the text after the last full stop of a plain
// last component, unless that full stop starts the name; otherwise "mp3".
std::string extension_of(const std::string& path) {
  std::filesystem::path p(path);
  std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "mp3";
  size_t dot = name.rfind('.');
  // A full stop at the start marks a hidden file, not an extension: ".flac" gives "mp3", while
  // "a.b.flac" gives "flac".
  if (dot == std::string::npos || dot == 0) return "mp3";
  std::string ext = name.substr(dot + 1);
  if (!text::is_valid_utf8(ext)) return "mp3";
  return ext;
}

std::string current_user() {
  // The effective user's account entry comes before the environment, which can be unset or
  // changed. An empty result makes removable_volume find nothing.
  if (struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER")) return u;
  return {};
}

}  // namespace

std::string sanitize_file_name(std::string_view text) {
  std::u32string s = text::to_code_points(text);
  for (char32_t& c : s)
    if (is_refused(c)) c = U'_';
  // White-space runs become single spaces, ends dropped.
  std::u32string joined;
  bool pending_space = false;
  for (char32_t c : s) {
    if (text::is_white_space(c)) {
      // The space is held back until another character follows, so white space at either end
      // vanishes. Tabs and line breaks are underscores by now: "A\tB" gives "A_B".
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(U' ');
    pending_space = false;
    joined.push_back(c);
  }
  size_t lead = 0;
  while (lead < joined.size() && joined[lead] == U'.') ++lead;
  // Removing the full stops can bare a space, hence the trims after it: "... Song." becomes "
  // Song.", then " Song", then "Song".
  joined.erase(0, lead);
  drop_trailing_dots_and_spaces(joined);
  trim_space(joined);
  if (joined.size() > kMaxNameChars) joined.resize(kMaxNameChars);
  std::string out(name_within(text::to_utf8(joined), 0));
  // Either cut above may end the name on a full stop or a space again.
  drop_trailing_dots_and_spaces(out);
  if (out.empty()) return "Untitled";
  return out;
}

std::vector<std::string> export_file_names(const std::vector<ExportEntry>& songs) {
  size_t n = songs.size();
  // Five songs get two digits, 150 songs get three ("001"), so sorting by name keeps the order.
  size_t width = std::max<size_t>(2, std::to_string(n).size());
  std::unordered_set<std::string> given;
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Keeps 9 + 1 + 16 = 26 bytes free beside the extension: the partial file's affixes, the full
    // stop and the least base.
    const std::string ext(name_within(extension_of(songs[i].path), kPartialBytes + 1 + kLeastBaseBytes));
    std::string number = std::to_string(i + 1);
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    // An empty title leaves the number and dash, "01 -", rather than "Untitled".
    std::u32string stem = text::to_code_points(sanitize_file_name(number + " - " + songs[i].title));
    // Room for the stem after the full stop and extension: with "mp3", 120 - 1 - 3 = 116. The test
    // keeps the unsigned subtraction from wrapping.
    size_t keep = ext.size() >= kMaxNameChars - 1 ? 0 : kMaxNameChars - 1 - ext.size();
    if (stem.size() > keep) stem.resize(keep);
    drop_trailing_dots_and_spaces(stem);
    const std::string stem_text = text::to_utf8(stem);
    // The whole name, and its partial file's name, fit in a file name's bytes.
    auto name_with = [&](const std::string& tie) {
      std::string base(name_within(stem_text, kPartialBytes + tie.size() + 1 + ext.size()));
      // The stem was trimmed before, so only a fresh cut can leave a loose end.
      if (base.size() < stem_text.size()) drop_trailing_dots_and_spaces(base);
      return base + tie + "." + ext;
    };
    std::string candidate = name_with("");
    // The numbers already tell names apart unless a very long extension crowds them out. From 119
    // bytes on, keep is 0 and songs sharing that extension get the same candidate; the second then
    // takes " (2)" before the full stop.
    for (int k = 2; given.count(candidate); ++k) candidate = name_with(" (" + std::to_string(k) + ")");
    given.insert(candidate);
    out.push_back(std::move(candidate));
  }
  return out;
}

std::string partial_file_name(const std::string& name) {
  return "." + std::string(name_within(name, kPartialBytes)) + ".partial";
}

std::string playlist_file_name(const std::string& folder_name) {
  return std::string(name_within(folder_name, 4)) + ".m3u";
}

std::string write_m3u(const std::vector<ExportEntry>& songs, const std::vector<std::string>& names) {
  std::string out = "#EXTM3U\n";
  size_t n = std::min(songs.size(), names.size());
  for (size_t i = 0; i < n; ++i) {
    double d = songs[i].duration;
    // NaN and infinity have no whole number, so they count as 0; 241.6 becomes 242.
    long long seconds = std::isfinite(d) ? std::llround(d) : 0;
    out += "#EXTINF:" + std::to_string(seconds) + "," + one_line(songs[i].artist) + " - " + one_line(songs[i].title) +
           "\n";
    // A bare name is enough, as the playlist lies in the same folder as the songs.
    out += names[i] + "\n";
  }
  return out;
}

std::string size_text(uint64_t bytes) {
  double v = static_cast<double>(bytes);
  char buf[64];
  // The unit is chosen before rounding, so 999,999 bytes read "1000 KB".
  if (v < 1e6)
    std::snprintf(buf, sizeof buf, "%.0f KB", v / 1e3);
  else if (v < 1e9)
    std::snprintf(buf, sizeof buf, "%.0f MB", v / 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.1f GB", v / 1e9);
  return buf;
}

std::optional<RemovableVolume> removable_volume(const std::filesystem::path& path, std::string_view user) {
  if (!path.is_absolute() || user.empty()) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& part : path.relative_path()) parts.push_back(part.string());
  // Drop an empty last component ("/media/me/USB/").
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  size_t name_at = 0;
  // The path must reach the drive's own folder: "/media/me/USB/Mix" gives "USB" at
  // "/media/me/USB", while "/media/me" gives nothing.
  if (parts.size() >= 3 && parts[0] == "media" && parts[1] == user)
    name_at = 2;
  else if (parts.size() >= 4 && parts[0] == "run" && parts[1] == "media" && parts[2] == user)
    name_at = 3;
  else
    return std::nullopt;
  const std::string& name = parts[name_at];
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::filesystem::path mount = "/";
  for (size_t i = 0; i <= name_at; ++i) mount /= parts[i];
  return RemovableVolume{text::valid_utf8(name), mount};
}

std::optional<RemovableVolume> removable_volume(const std::filesystem::path& path) {
  return removable_volume(path, current_user());
}

}  // namespace orvanta::exports
