#pragma once
// A scripted HTTP server on 127.0.0.1 for the tests (a fake station, directory
// or receiver): a thread per connection, every request recorded. A test either
// answers on the socket itself (raw bytes, slow or endless streams) or returns
// a canned reply built from the request.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvanta::test {

// Writes all bytes; false when the peer is gone.
bool send_text(int fd, const std::string& text);

struct SeenRequest {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;                                   // read only for canned replies; a raw handler reads its own
  std::string header(const std::string& name) const;  // case-insensitive, "" when absent
  bool has(const std::string& name) const;
};

struct CannedReply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::chrono::milliseconds delay{0};  // before anything is sent
  std::string raw;                     // when set, sent instead of a built reply
};

class FakeHttp {
 public:
  // Called on the connection's thread with its socket and the request (head only).
  using Handler = std::function<void(FakeHttp& server, int fd, const SeenRequest& request)>;
  // Called with the whole request; the reply is sent and the connection closed.
  using Replies = std::function<CannedReply(const SeenRequest& request)>;
  explicit FakeHttp(Handler handler);
  explicit FakeHttp(Replies replies);
  ~FakeHttp();

  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  std::string base() const { return url(""); }
  std::vector<SeenRequest> requests() const;  // in arrival order
  bool stopping() const { return stop_; }
  // Blocks until the peer closes fd or the server stops; true when the peer closed.
  bool wait_peer_close(int fd) const;
  int closed_by_peer() const { return closed_by_peer_; }

 private:
  void accept_loop();
  void serve(int fd);
  Handler handler_;
  Replies replies_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex m_;
  std::vector<std::thread> workers_;
  std::set<int> open_;
  std::vector<SeenRequest> requests_;
  mutable std::atomic<int> closed_by_peer_{0};
};

}  // namespace orvanta::test
