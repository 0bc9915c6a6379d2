#pragma once
// A raw client for the relay tests: bytes sent as given, answers read as they come.
#include <cstdint>
#include <string>

namespace orvanta::test {

// Sends raw bytes to 127.0.0.1:port and reads until the server closes (at most
// `wait_ms` without data); returns everything read.
std::string raw_exchange(uint16_t port, const std::string& request, int wait_ms = 5000);

// A client that stays connected: connect, send, then read on demand.
class RawClient {
 public:
  explicit RawClient(uint16_t port);
  // Takes its socket now and connects later, for tests that use up the
  // process's descriptors in between.
  struct Unconnected {};
  explicit RawClient(Unconnected);
  void connect(uint16_t port);
  ~RawClient();
  void send(const std::string& bytes);
  // Reads until `n` bytes arrived in total or the server closed or waited too long.
  std::string read_at_least(size_t n, int wait_ms = 5000);
  std::string read_to_close(int wait_ms = 5000);
  void close();

 private:
  int fd_ = -1;
  std::string got_;
};

}  // namespace orvanta::test
