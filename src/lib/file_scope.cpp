#include "lib/file_scope.hpp"

#include <algorithm>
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
  std::lock_guard lk(m_);
  bool inside = std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& f) { return path_within(real, f); });
  // A single allowed file serves itself only; a missing path is never it.
  if (!inside && exists) inside = std::find(files_.begin(), files_.end(), real) != files_.end();
  if (!inside) return Access::Outside;
  if (!exists) return Access::Missing;
  resolved = real;
  return Access::Allowed;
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
