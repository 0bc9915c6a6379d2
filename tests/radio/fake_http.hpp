#pragma once
// A scripted HTTP server on 127.0.0.1 (a fake station or directory) and a raw
// client for the relay, for the radio tests.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::test {

// Writes all bytes; false when the peer is gone.
bool send_text(int fd, const std::string& text);

class FakeHttp {
 public:
  // Called on a thread per connection with the socket and the request head.
  using Handler = std::function<void(FakeHttp& server, int fd, const std::string& head)>;
  explicit FakeHttp(Handler handler);
  ~FakeHttp();

  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  std::vector<std::string> requests() const;  // request heads, in arrival order
  bool stopping() const { return stop_; }
  // Blocks until the peer closes fd or the server stops; true when the peer closed.
  bool wait_peer_close(int fd) const;
  int closed_by_peer() const { return closed_by_peer_; }

 private:
  void accept_loop();
  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex m_;
  std::vector<std::thread> workers_;
  std::set<int> open_;
  std::vector<std::string> requests_;
  mutable std::atomic<int> closed_by_peer_{0};
};

// The path of a request head's request line ("/a?b").
std::string request_target(const std::string& head);
// A header's value in a request head (case-insensitive name), or "".
std::string request_header(const std::string& head, const std::string& name);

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
