#pragma once
// Blocking socket writes that never raise SIGPIPE, and a close-on-scope guard.
#include <cstddef>

namespace orvanta::radio {

// Writes every byte (retrying after signals); false when the peer is gone.
bool send_all(int fd, const char* data, size_t n);

class SocketGuard {
 public:
  explicit SocketGuard(int fd) : fd_(fd) {}
  ~SocketGuard();
  SocketGuard(const SocketGuard&) = delete;
  SocketGuard& operator=(const SocketGuard&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace orvanta::radio
