#include "radio/socket_io.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::radio {

bool send_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

SocketGuard::~SocketGuard() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvanta::radio
