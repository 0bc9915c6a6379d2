#pragma once
// The allow-list of the file-serving route /asset/...: folders (and everything
// below them) and single files that the page may load. It only grows while the program runs.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/unique_fd.hpp"

namespace orvanta {

class FileScope {
 public:
  // Allows a folder recursively. Both the path as given (made absolute and
  // lexically normal) and its canonical form are kept, so a symlinked folder serves.
  void allow(const std::filesystem::path& folder);

  // Allows one existing regular file (by its canonical path), nothing beside or below it.
  // A path that is not a regular file is ignored.
  void allow_file(const std::filesystem::path& file);

  // The canonical path of `requested` when it exists and lies inside an allowed
  // folder by whole path components (symlinks and ".." resolved first);
  // nullopt when it is outside (or cannot be resolved).
  std::optional<std::filesystem::path> resolve(const std::filesystem::path& requested) const;

  // Like resolve, but tells a missing file inside the scope from a path outside it.
  enum class Access { Allowed, Outside, Missing };
  Access classify(const std::filesystem::path& requested, std::filesystem::path& resolved) const;

  // A file to serve, opened first and judged by what was opened. The name is
  // looked at only to refuse what is plainly outside (or missing) without
  // opening it; the open follows no symbolic link and never blocks; and what is
  // served is decided by the opened file's real path, through its descriptor.
  // `access` is Allowed with `file.fd` open for a regular file; Allowed with
  // `file` not open for a folder, a FIFO, a device or an unreadable file inside.
  // `between`, when given, runs after the name is looked at and before the open.
  struct Opened {
    Access access = Access::Outside;
    RegularFile file;
  };
  Opened open_file(const std::filesystem::path& requested, const std::function<void()>& between = {}) const;

  // Whether the file open at `fd` lies inside, by its real path (for a file
  // deleted since, the path it had): Allowed, or Outside (also when it cannot be told).
  Access judge(int fd) const;

  std::vector<std::filesystem::path> folders() const;

 private:
  bool contains(const std::filesystem::path& real, bool exists) const;

  mutable std::mutex m_;
  std::vector<std::filesystem::path> folders_;
  std::vector<std::filesystem::path> files_;
};

// True when `path` lies in `folder` by whole path components (a folder lies in itself).
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace orvanta
