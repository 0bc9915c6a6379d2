/*
 * Writes the bytes to an exclusively created temporary file in the target's own folder, closes it,
 * then renames it over the target. Sharing the folder keeps both names on one filesystem, which
 * rename needs. The first error skips the remaining steps, removes the temporary file and is
 * thrown.
 */
#include "lib/file_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "lib/app_error.hpp"
#include "lib/file_name_bytes.hpp"
#include "lib/unique_fd.hpp"

namespace orvanta {

namespace {

// ".<name>.tmp-<pid>-<n>": the name is cut when it would make the whole too long
// (the suffix alone keeps temporary names apart).
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  // For pid 4120, the second call for "cover.jpg" gives ".cover.jpg.tmp-4120-1"; the 1 below
  // reserves the leading dot.
  const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  const std::string name = target.filename().string();
  return target.parent_path() / ("." + std::string(name_within(name, 1 + suffix.size())) + suffix);
}

}  // namespace

void write_file_replacing(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path tmp = temporary_beside(target);
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) throw AppError::io(errno);
  int err = 0;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0 && err == 0) {
    ssize_t w = ::write(fd.get(), p, left);
    if (w < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // Closing can report a write error that was held back, so it comes before the rename; an earlier
  // error is kept.
  if (fd.close() != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    throw AppError::io(err);
  }
}

}  // namespace orvanta
