#include "lib/unique_fd.hpp"

#include <fcntl.h>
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

RegularFile open_regular_file(const char* path) {
  RegularFile f;
  UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
