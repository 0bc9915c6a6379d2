/*
 * Decides from path text alone which paths belong to the library folders, which are hidden and
 * which name audio files; nothing here touches the disk. Folder comparisons rest on
 * path_components, so they go by whole names rather than by leading bytes. FolderSet splits its
 * folders once and then answers for many paths, either one at a time or as ranges of sorted text.
 * Links and ".." are not resolved.
 */
#include "scanner/path_rules.hpp"

#include <algorithm>
#include <array>
#include <climits>

#include "lib/text.hpp"

namespace orvanta::scanner {

std::string path_text(const std::filesystem::path& path) { return text::valid_utf8(path.native()); }

std::string path_text_from(std::string_view bytes) { return text::valid_utf8(bytes); }

// The parts are views into the argument, whose bytes must outlive them. A leading slash is a part
// of its own, which keeps absolute and relative paths apart: "/a//./b/" gives "/", "a", "b".
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 0;
  if (!path.empty() && path.front() == '/') {
    out.push_back(path.substr(0, 1));
    i = 1;
  }
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") out.push_back(part);
    i = j + 1;
  }
  return out;
}

// A folder contains itself, and "/music" does not contain "/music2/x". A folder without components
// contains nothing.
bool folder_contains(std::string_view folder, std::string_view path) {
  auto f = path_components(folder);
  if (f.empty()) return false;
  auto p = path_components(path);
  if (p.size() < f.size()) return false;
  return std::equal(f.begin(), f.end(), p.begin());
}

// The components in folders_ are views into the strings of texts_, so they are taken from the
// member and not from the argument, and texts_ must stay unchanged afterwards.
FolderSet::FolderSet(const std::vector<std::string>& folders) : texts_(folders) {
  for (const std::string& f : texts_) {
    auto parts = path_components(f);
    if (!parts.empty()) folders_.push_back(std::move(parts));
  }
}

// Gives the answer of folder_contains for any of the folders, but walks the path in place instead
// of building a vector for each call.
bool FolderSet::contains(std::string_view path) const {
  for (const auto& folder : folders_) {
    // The path's components, one at a time, as path_components gives them.
    size_t i = 0;
    bool root = !path.empty() && path.front() == '/';
    if (root) i = 1;
    bool match = true;
    for (size_t k = 0; k < folder.size() && match; ++k) {
      std::string_view part;
      if (root) {
        part = path.substr(0, 1);
        root = false;
      } else {
        while (i < path.size()) {
          size_t j = path.find('/', i);
          if (j == std::string_view::npos) j = path.size();
          std::string_view p = path.substr(i, j - i);
          i = j + 1;
          if (!p.empty() && p != ".") {
            part = p;
            break;
          }
        }
        // No component is empty, so an empty part can only mean that the path has run out.
        if (part.empty()) {
          match = false;  // the path has fewer components
          break;
        }
      }
      match = part == folder[k];
    }
    if (match) return true;
  }
  return false;
}

// For the single folder "/a/b" the result is "" to "/a/b/" and "/a/b0" to "", where a last end of
// "" means no upper limit. Only plainly spelled paths are covered: "/a//b/x" sorts into the first
// range although contains accepts it.
std::vector<FolderSet::TextRange> FolderSet::outside_ranges() const {
  // Each folder's plain prefix covers the texts from the prefix up to the
  // prefix with its last "/" raised to "0", the next byte.
  std::vector<TextRange> inside;
  for (const auto& folder : folders_) {
    std::string prefix;
    for (std::string_view part : folder) {
      if (part != "/") prefix.append(part);
      prefix += '/';
    }
    std::string end = prefix;
    end.back() = '0';
    inside.push_back({std::move(prefix), std::move(end)});
  }
  // The sweep below needs ascending starts; from holds the end of what is covered so far.
  std::sort(inside.begin(), inside.end(), [](const TextRange& a, const TextRange& b) { return a.from < b.from; });
  std::vector<TextRange> out;
  std::string from;  // "" is the least text
  for (const TextRange& r : inside) {
    if (r.from < from) {  // nested in, or overlapping, the one before
      // With "/a" and "/a/b", from is already "/a0" when "/a/b/" comes up, and its end "/a/b0" is
      // smaller, so nothing moves.
      if (from < r.to) from = r.to;
      continue;
    }
    if (from < r.from) out.push_back({from, r.from});
    from = r.to;
  }
  out.push_back({from, ""});
  return out;
}

bool same_folder(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

bool is_hidden_name(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::string_view name_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension, so ".mp3" has none.
  if (dot == std::string_view::npos || dot == 0) return {};
  if (name == "..") return {};
  return name.substr(dot + 1);
}

std::string_view name_stem(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

bool is_audio_file(const std::filesystem::path& path) {
  const std::string& full = path.native();
  size_t slash = full.rfind('/');
  return is_audio_name(slash == std::string::npos ? std::string_view(full) : std::string_view(full).substr(slash + 1));
}

bool is_audio_name(std::string_view name) {
  if (is_hidden_name(name)) return false;
  std::string_view ext = name_extension(name);
  // The longest known extension has four letters, so longer ones are turned away before the copy.
  if (ext.empty() || ext.size() > 4) return false;
  std::string lower(ext);
  for (char& c : lower) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 8> kExts = {"mp3", "m4a", "aac", "wav", "ogg", "aif", "flac", "aiff"};
  return std::find(kExts.begin(), kExts.end(), lower) != kExts.end();
}

// Skips as many components as the folder has without comparing them, so the path must lie in the
// folder. A hidden name in the folder's own path doesn't count: under "/m/.x", "/m/.x/a.mp3" is
// not hidden.
bool hidden_below(std::string_view folder, std::string_view path) {
  auto f = path_components(folder);
  auto p = path_components(path);
  for (size_t i = f.size(); i < p.size(); ++i) {
    if (is_hidden_name(p[i])) return true;
  }
  return false;
}

// PATH_MAX counts the closing NUL, hence strictly less.
bool fits_system_path(std::string_view path) { return path.size() < PATH_MAX; }

// The list must not be empty, since its first path is the one shown.
std::string too_long_paths_message(const std::vector<std::string>& paths) {
  // A path of thousands of bytes would fill the screen: its first and last code
  // points stand for it, the folder it starts in and the file it names.
  constexpr size_t kHead = 40, kTail = 80;
  std::u32string chars = text::to_code_points(paths.front());
  // Cutting by code points never splits a UTF-8 sequence. A path of 121 points is shown whole,
  // because 40 and 80 points plus the ellipsis would be just as long.
  std::string shown = chars.size() <= kHead + kTail + 1
                          ? text::to_utf8(chars)
                          : text::to_utf8(std::u32string_view(chars).substr(0, kHead)) + "\u2026" +
                                text::to_utf8(std::u32string_view(chars).substr(chars.size() - kTail));
  if (paths.size() == 1) return "Left out of the library, its path is longer than the system allows: " + shown;
  return "Left out of the library, " + std::to_string(paths.size()) +
         " paths longer than the system allows, among them: " + shown;
}

}  // namespace orvanta::scanner
