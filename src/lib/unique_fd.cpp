#include "lib/unique_fd.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() {
  int fd = release();
  return fd >= 0 ? ::close(fd) : 0;
}

namespace {

// open(2) that follows no symbolic link anywhere in `path`. Where the system
// lacks openat2 (or a sandbox refuses it), only the last component is kept from
// being a link.
int open_without_links(const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  return ::open(path, flags | O_NOFOLLOW);
}

}  // namespace

RegularFile open_regular_file(const char* path, Links links) {
  RegularFile f;
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(links == Links::Refuse ? open_without_links(path, flags) : ::open(path, flags));
  if (!fd) {
    f.error = errno;
    return f;
  }
  if (::fstat(fd.get(), &f.st) != 0) {
    f.error = errno;
    return f;
  }
  if (S_ISREG(f.st.st_mode)) f.fd = std::move(fd);
  return f;
}

}  // namespace orvanta
