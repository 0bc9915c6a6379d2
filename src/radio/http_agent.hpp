#pragma once
// The radio's HTTP client: its user agent, an 8-second connect time-out, an
// optional whole-call time-out, at most 10 redirects, http and https only (also
// after redirects), and statuses 400-599 reported as failures.
// One client per connection or search; a client is not shared between threads.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "lib/http_client.hpp"

namespace orvanta::radio {

using HttpClient = http::Client;

// "Orvanta/0.1 (+<maker's web address>)".
std::string user_agent();

// The client with the radio's settings.
std::unique_ptr<HttpClient> http_agent(std::optional<std::chrono::milliseconds> whole_call);

}  // namespace orvanta::radio
