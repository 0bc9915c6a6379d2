#include "lib/file_scope.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace orvanta {

namespace {

// Lexically normal, without the empty last component a trailing slash leaves.
fs::path tidy(const fs::path& p) {
  fs::path n = p.lexically_normal();
  if (!n.empty() && n.filename().empty() && n != n.root_path()) n = n.parent_path();
  return n;
}

void add_unique(std::vector<fs::path>& list, const fs::path& p) {
  if (p.empty()) return;
  if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

// The path the system gives for an open descriptor, as it is now.
std::optional<std::string> descriptor_path(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string out(4096, '\0');
  for (;;) {
    ssize_t n = ::readlink(link.c_str(), out.data(), out.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < out.size()) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    if (out.size() >= (1u << 20)) return std::nullopt;
    out.resize(out.size() * 2);
  }
}

}  // namespace

bool path_within(const fs::path& path, const fs::path& folder) {
  fs::path p = tidy(path), f = tidy(folder);
  if (f.empty() || p.empty()) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

void FileScope::allow(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::path given = fs::absolute(folder, ec);
  if (ec) return;
  given = tidy(given);
  // A folder that does not exist yet still resolves through its existing part.
  fs::path canonical = fs::weakly_canonical(given, ec);
  std::lock_guard lk(m_);
  add_unique(folders_, given);
  if (!ec) add_unique(folders_, tidy(canonical));
}

void FileScope::allow_file(const fs::path& file) {
  if (file.empty() || !file.is_absolute() || file.native().find('\0') != std::string::npos) return;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  fs::path canonical = fs::canonical(file, ec);
  if (ec) return;
  std::lock_guard lk(m_);
  add_unique(files_, tidy(canonical));
}

FileScope::Access FileScope::classify(const fs::path& requested, fs::path& resolved) const {
  // A NUL byte would cut the path short at the system calls: never a real path.
  if (requested.empty() || !requested.is_absolute() || requested.native().find('\0') != std::string::npos)
    return Access::Outside;
  std::error_code ec;
  fs::path real = fs::canonical(requested, ec);
  bool exists = !ec;
  if (!exists) {
    // Resolve what exists, so a missing file inside a folder answers "missing"
    // while a path that escapes through a link or ".." stays outside.
    real = fs::weakly_canonical(requested, ec);
    if (ec) real = requested.lexically_normal();
  }
  real = tidy(real);
  if (!contains(real, exists)) return Access::Outside;
  if (!exists) return Access::Missing;
  resolved = real;
  return Access::Allowed;
}

bool FileScope::contains(const fs::path& real, bool exists) const {
  std::lock_guard lk(m_);
  bool inside = std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& f) { return path_within(real, f); });
  // A single allowed file serves itself only; a missing path is never it.
  if (!inside && exists) inside = std::find(files_.begin(), files_.end(), real) != files_.end();
  return inside;
}

FileScope::Opened FileScope::open_file(const fs::path& requested, const std::function<void()>& between) const {
  Opened out;
  fs::path real;
  out.access = classify(requested, real);
  if (out.access != Access::Allowed) return out;
  if (between) between();
  // The real path found by name holds no link: one there now was put in since,
  // and is refused rather than followed.
  out.file = open_regular_file(real.c_str(), Links::Refuse);
  if (out.file.error == ELOOP) {
    out.access = Access::Outside;
    return out;
  }
  if (out.file.error == ENOENT || out.file.error == ENOTDIR) {
    out.access = Access::Missing;
    return out;
  }
  if (out.file.fd) {
    out.access = judge(out.file.fd.get());
    if (out.access != Access::Allowed) out.file = RegularFile{};
  }
  return out;
}

FileScope::Access FileScope::judge(int fd) const {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Access::Outside;
  auto path = descriptor_path(fd);
  if (!path) return Access::Outside;
  // A file deleted since it was opened (replaced by a rename, say) is named by
  // its last path with this mark after it, and judged by that path.
  constexpr std::string_view kDeleted = " (deleted)";
  if (st.st_nlink == 0 && path->size() > kDeleted.size() && path->ends_with(kDeleted))
    path->resize(path->size() - kDeleted.size());
  fs::path real(*path);
  if (!real.is_absolute()) return Access::Outside;  // not a file of the file system
  return contains(tidy(real), true) ? Access::Allowed : Access::Outside;
}

std::optional<fs::path> FileScope::resolve(const fs::path& requested) const {
  fs::path real;
  if (classify(requested, real) != Access::Allowed) return std::nullopt;
  return real;
}

std::vector<fs::path> FileScope::folders() const {
  std::lock_guard lk(m_);
  return folders_;
}

}  // namespace orvanta
