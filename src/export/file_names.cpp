#include "export/file_names.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "lib/text.hpp"

namespace orvanta::exports {

namespace {

constexpr size_t kMaxNameChars = 120;

bool is_refused(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': case U'|':
      return true;
    default:
      return false;
  }
}

void drop_trailing_dots_and_spaces(std::u32string& s) {
  while (!s.empty() && (s.back() == U'.' || s.back() == U' ')) s.pop_back();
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
  if (dot == std::string::npos || dot == 0) return "mp3";
  std::string ext = name.substr(dot + 1);
  if (!text::is_valid_utf8(ext)) return "mp3";
  return ext;
}

std::string current_user() {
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
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(U' ');
    pending_space = false;
    joined.push_back(c);
  }
  size_t lead = 0;
  while (lead < joined.size() && joined[lead] == U'.') ++lead;
  joined.erase(0, lead);
  drop_trailing_dots_and_spaces(joined);
  trim_space(joined);
  if (joined.size() > kMaxNameChars) joined.resize(kMaxNameChars);
  drop_trailing_dots_and_spaces(joined);
  if (joined.empty()) return "Untitled";
  return text::to_utf8(joined);
}

std::vector<std::string> export_file_names(const std::vector<ExportEntry>& songs) {
  size_t n = songs.size();
  size_t width = std::max<size_t>(2, std::to_string(n).size());
  std::unordered_set<std::string> given;
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string ext = extension_of(songs[i].path);
    std::string number = std::to_string(i + 1);
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    std::u32string stem = text::to_code_points(sanitize_file_name(number + " - " + songs[i].title));
    size_t keep = ext.size() >= kMaxNameChars - 1 ? 0 : kMaxNameChars - 1 - ext.size();
    if (stem.size() > keep) stem.resize(keep);
    drop_trailing_dots_and_spaces(stem);
    std::string base = text::to_utf8(stem);
    std::string candidate = base + "." + ext;
    for (int k = 2; given.count(candidate); ++k) candidate = base + " (" + std::to_string(k) + ")." + ext;
    given.insert(candidate);
    out.push_back(std::move(candidate));
  }
  return out;
}

std::string write_m3u(const std::vector<ExportEntry>& songs, const std::vector<std::string>& names) {
  std::string out = "#EXTM3U\n";
  size_t n = std::min(songs.size(), names.size());
  for (size_t i = 0; i < n; ++i) {
    double d = songs[i].duration;
    long long seconds = std::isfinite(d) ? std::llround(d) : 0;
    out += "#EXTINF:" + std::to_string(seconds) + "," + one_line(songs[i].artist) + " - " + one_line(songs[i].title) +
           "\n";
    out += names[i] + "\n";
  }
  return out;
}

std::string size_text(uint64_t bytes) {
  double v = static_cast<double>(bytes);
  char buf[64];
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
