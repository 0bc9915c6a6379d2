#pragma once
// Path rules shared by the scan and the watcher: path text, folder containment by
// whole components, hidden names and the audio-file test.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scanner {

// The path as stored in and compared with the database: its bytes with invalid
// UTF-8 sequences replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);
// The same for a path's bytes.
std::string path_text_from(std::string_view bytes);

// The components of a path: empty and "." components dropped, ".." kept as written,
// a leading "/" kept as its own component.
std::vector<std::string_view> path_components(std::string_view path);

// True when `folder`'s components are a leading run of `path`'s (a folder lies in itself).
bool folder_contains(std::string_view folder, std::string_view path);

// Folders split into components once, for testing many paths against them
// without splitting each path into a list.
class FolderSet {
 public:
  explicit FolderSet(const std::vector<std::string>& folders);
  // folder_contains for any of the folders.
  bool contains(std::string_view path) const;

  // The ranges of path text, in byte order, that hold every path contains()
  // may refuse: all text but the paths written under a folder in its plain
  // spelling ("/a/b/" for "/a//b/."). `from` is inclusive, `to` exclusive and
  // empty when the range has no end. Paths inside a range still need
  // contains(); paths outside are all contained.
  struct TextRange {
    std::string from, to;
  };
  std::vector<TextRange> outside_ranges() const;

 private:
  std::vector<std::string> texts_;
  std::vector<std::vector<std::string_view>> folders_;
};
// True when both name the same folder component by component.
bool same_folder(std::string_view a, std::string_view b);

// A name that begins with ".".
bool is_hidden_name(std::string_view name);

// The audio-file test on a file name (or path): not hidden, and an extension of
// mp3, m4a, aac, wav, ogg, aif, flac or aiff, ASCII letters in any case.
bool is_audio_file(const std::filesystem::path& path);
// The same test on a name alone.
bool is_audio_name(std::string_view name);

// The extension of a file name: the text after the last "."; none ("") for a
// name without a ".", a name whose only "." is its first character, and "..".
std::string_view name_extension(std::string_view name);
// The name without its extension and the dot before it.
std::string_view name_stem(std::string_view name);

// True when the system takes the path whole: shorter than PATH_MAX bytes (4096,
// its terminating NUL included). A longer path cannot be opened, so a song there
// could be listed but never played, tagged or exported: the scan leaves it out.
bool fits_system_path(std::string_view path);

// The `scan-error` text naming the paths (at least one) left out for being too
// long; the first is shown by its start and its end.
std::string too_long_paths_message(const std::vector<std::string>& paths);

// True when some component of `path` below `folder` begins with ".": the scan
// never enters such folders nor reads such files.
bool hidden_below(std::string_view folder, std::string_view path);

}  // namespace orvanta::scanner
