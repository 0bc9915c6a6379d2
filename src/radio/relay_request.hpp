#pragma once
// The relay's request rules: the access token, when a request head is complete,
// and what its request line asks for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::radio {

// 32 lower-case hex digits: two SipHash-1-3 digests under random keys, of the
// time and process id and then of the first digest.
std::string make_relay_token();

// The relay URL handed to the page.
std::string relay_url(uint16_t port, const std::string& key, const std::string& token);

// The end of a request head (CR LF CR LF) is in the buffer.
bool head_complete(std::string_view head);

struct RelayRequest {
  bool head = false;      // HEAD rather than GET
  bool token_ok = false;  // a query part is exactly "t=" + token
  std::string key;        // the path after "/stream/", empty outside it
};

// The request line of a complete head; none when it must be closed unanswered
// (a method other than GET or HEAD, no target).
std::optional<RelayRequest> parse_relay_request(std::string_view head, const std::string& token);

}  // namespace orvanta::radio
