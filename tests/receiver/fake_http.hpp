#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the receiver tests: it records each
// request and answers with what the test asks for (raw bytes, optionally late).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::test {

struct SeenRequest {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;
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

class FakeHttpServer {
 public:
  using Handler = std::function<CannedReply(const SeenRequest&)>;
  explicit FakeHttpServer(Handler handler);
  ~FakeHttpServer();
  uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<SeenRequest> requests() const;

 private:
  void serve();
  void answer(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex m_;
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> workers_;
  std::thread accept_thread_;
};

// A JSON-RPC receiver answering per method name; unknown methods get a code 12 error.
std::string rpc_answer(const std::string& result_json);

}  // namespace orvanta::test
