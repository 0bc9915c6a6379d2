#pragma once
// The stream relay: a small HTTP server on 127.0.0.1 through which the page plays
// internet radio. Each connection is served on a thread of its own, owned by the
// relay: dropping the relay ends every connection and waits for its thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "lib/jobs.hpp"

namespace orvanta::radio {

// Called with (station key, stream title) for each new title, on connection threads.
using TitleSink = std::function<void(const std::string&, const std::string&)>;

// Station key -> station URL, shared by the relay and its threads.
class StreamRegistry {
 public:
  void put(const std::string& key, const std::string& url);
  std::optional<std::string> find(const std::string& key) const;

 private:
  mutable std::mutex m_;
  std::unordered_map<std::string, std::string> streams_;
};

class StreamRelay {
 public:
  // Binds 127.0.0.1:0 and starts the accept thread, which runs until the relay
  // is dropped. AppError Io when the listener cannot be bound.
  static std::shared_ptr<StreamRelay> start(TitleSink sink);
  // Stops accepting, ends the open connections and waits for their threads.
  ~StreamRelay();
  StreamRelay(const StreamRelay&) = delete;
  StreamRelay& operator=(const StreamRelay&) = delete;

  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  // Registers the key (replacing its URL) and gives the relay URL for it.
  std::string add(const std::string& key, const std::string& url);

 private:
  StreamRelay(int listener, uint16_t port, std::string token, TitleSink titles)
      : listener_(listener), port_(port), token_(std::move(token)), titles_(std::move(titles)) {}
  void accept_loop(std::stop_token stop);
  // Serves one accepted connection on a thread of its own, or closes it.
  void serve(int fd);

  int listener_;
  uint16_t port_;
  std::string token_;
  TitleSink titles_;
  StreamRegistry streams_;
  // The open connections' descriptors, so that dropping the relay can end them.
  std::mutex open_m_;
  std::unordered_set<int> open_;
  // Declared last: its threads are waited for before the members they use go.
  Jobs threads_;
};

// Writes a plain-text reply (no body for HEAD) and closes the connection.
void send_plain_response(int fd, bool head, const std::string& status, const std::string& body);

}  // namespace orvanta::radio
