#include "radio/http_agent.hpp"

#include "radio/network_config.hpp"

namespace orvanta::radio {

std::string user_agent() {
  std::string agent = "Orvanta/0.1 (+";
  agent.append(config::kMakerWebAddress).append(")");
  return agent;
}

std::unique_ptr<HttpClient> http_agent(std::optional<std::chrono::milliseconds> whole_call) {
  http::ClientSettings s;
  // Station and directory links come from outside: never a local file or another protocol.
  s.protocols = "http,https";
  s.max_redirects = 10;
  s.connect_timeout = std::chrono::milliseconds(8000);
  s.whole_call = whole_call;
  s.user_agent = user_agent();
  s.fail_on_error_status = true;
  // Larger arrivals: fewer callbacks and writes per megabyte relayed.
  s.receive_buffer = 256L * 1024;
  return std::make_unique<HttpClient>(s);
}

}  // namespace orvanta::radio
