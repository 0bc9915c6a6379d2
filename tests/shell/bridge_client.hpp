#pragma once
// A tiny blocking HTTP/1.1 and WebSocket client over loopback for the bridge tests.
// (Beast stays inside bridge_client.cpp.)
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // as sent (no content decoding)
  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? "" : it->second;
  }
  bool has(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
};

// One keep-alive connection. Host defaults to 127.0.0.1:<port>; a header given
// with an empty value is left out.
class HttpClient {
 public:
  explicit HttpClient(uint16_t port);
  ~HttpClient();
  Reply send(const std::string& method, const std::string& target, const Headers& headers = {},
             const std::string& body = "");
  // True when the server has closed the connection (reads EOF).
  bool closed_by_server();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A request on a fresh connection.
Reply http(uint16_t port, const std::string& method, const std::string& target, const Headers& headers = {},
           const std::string& body = "");

class WsClient {
 public:
  // Connects and upgrades; `status` receives the HTTP status of the handshake
  // answer (101 on success). Returns false when the upgrade was refused.
  WsClient(uint16_t port, const std::string& target, const Headers& headers, int* status);
  ~WsClient();
  bool open() const;
  std::string read_text();  // blocks for the next frame

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// encodeURIComponent of the page: every byte except A-Z a-z 0-9 - _ . ! ~ * ' ( ) as %XX.
std::string encode_component(const std::string& text);

}  // namespace orvanta::test
