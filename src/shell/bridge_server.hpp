#pragma once
// The page bridge: an HTTP/1.1 and WebSocket server on 127.0.0.1 that serves the
// embedded page, the file-serving route, page calls (/invoke) and events (/events).
// Boost.Beast stays inside bridge_server.cpp.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvanta {
class FileScope;
class PageCalls;
}  // namespace orvanta

namespace orvanta::shell {

class EventHub;

// The largest request body: a 20 MiB picture sent as a JSON array of numbers
// (up to four bytes a number) with room to spare. Larger ones get 413 unread.
inline constexpr uint64_t kBridgeBodyLimit = 96ull << 20;

struct BridgeOptions {
  std::optional<uint16_t> port;     // --port N
  std::filesystem::path port_file;  // remembers the port from launch to launch
  // A new connection must begin its first request within first_request_timeout
  // (longer than a browser keeps its own unused connections, 10 s, so it never
  // races us); a request's head must be whole within head_timeout of its first
  // byte; a keep-alive connection idle longer than idle_timeout closes.
  std::chrono::milliseconds first_request_timeout{15'000};
  std::chrono::milliseconds head_timeout{5'000};
  std::chrono::milliseconds idle_timeout{60'000};
  // An answer the peer takes no byte of for write_timeout closes its connection.
  // (At the connection cap, the connection whose answer has waited longest is
  // closed at once to make room.)
  std::chrono::milliseconds write_timeout{60'000};
  // A body over 4 MiB is read in one of a few turns: a turn is waited for at
  // most twice this long, and the body must be whole within this long of its turn.
  std::chrono::milliseconds large_body_timeout{60'000};
  // Open connections at most; 0: as many as the descriptor limit allows, within 16..512.
  size_t max_connections = 0;
};

class BridgeServer {
 public:
  BridgeServer(PageCalls& calls, EventHub& hub, FileScope& scope, BridgeOptions options);
  ~BridgeServer();

  // Binds (the chosen port, else the remembered one, else a free one) and starts
  // serving on threads of its own. Throws AppError(Io) when it cannot listen.
  void start();
  void stop();

  uint16_t port() const;
  // Connections open now, and how many may be open at once.
  size_t open_connections() const;
  size_t connection_limit() const;
  // The 256-bit key as 64 hexadecimal digits; kept in memory only.
  const std::string& key() const;
  // http://127.0.0.1:<port>/launch?key=<key>[&window=mini]
  std::string launch_url(bool mini = false) const;

  // What the server holds now: its open connections, those of them whose answer
  // waits for the peer to take bytes, and how many connections it has closed
  // since it started because their peer did not read their answers.
  struct Load {
    size_t open = 0;
    size_t waiting_to_write = 0;
    size_t closed_not_reading = 0;
  };
  Load load() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::shell
