#pragma once
// One HTTP request to a receiver: a fresh client per call, http only,
// redirects never followed, no proxy (receivers sit on the local network), one
// time-out over the whole exchange, and the answer's size capped as it arrives;
// a stop request ends it at once.
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace orvanta::receiver {

struct HttpExchange {
  std::string url;
  std::optional<std::string> post_body;  // POST when set, else GET
  std::vector<std::string> headers;      // "Name: value"
  long timeout_ms = 4000;
  size_t max_body = 0;
  std::stop_token stop;  // the exchange ends at once when stop is asked
};

struct HttpAnswer {
  long status = 0;         // 0: no answer arrived
  bool complete = false;   // the whole body was read within the cap and the time-out
  bool too_large = false;  // the body went past max_body
  std::string error;       // the client's text when the exchange failed
  std::string body;        // the answer when complete
};

HttpAnswer http_exchange(const HttpExchange& request);

}  // namespace orvanta::receiver
