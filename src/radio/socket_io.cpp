/*
 * Both writers loop until the kernel has taken everything, because even a blocking send may accept
 * only part of what it is offered.
 */
#include "radio/socket_io.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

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

bool send_pieces(int fd, std::vector<iovec>& pieces) {
  size_t first = 0;
  while (first < pieces.size()) {
    msghdr msg{};
    msg.msg_iov = pieces.data() + first;
    // sendmsg fails when given more than IOV_MAX entries, so a longer list goes out over several
    // passes.
    msg.msg_iovlen = std::min<size_t>(pieces.size() - first, IOV_MAX);
    ssize_t w = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      pieces.clear();
      return false;
    }
    // With pieces of 10 and 20 bytes and w = 15, the first is skipped whole, left drops to 5, and
    // the second resumes 5 bytes in with 15 to go.
    auto left = static_cast<size_t>(w);
    while (first < pieces.size() && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
    if (left > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  pieces.clear();
  return true;
}

}  // namespace orvanta::radio
