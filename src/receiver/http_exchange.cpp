#include "receiver/http_exchange.hpp"

#include <new>

#include "lib/http_client.hpp"

namespace orvanta::receiver {

HttpAnswer http_exchange(const HttpExchange& request) {
  HttpAnswer answer;
  http::ClientSettings settings;
  settings.protocols = "http";
  settings.max_redirects = 0;
  // Receivers sit on the local network.
  settings.direct = true;
  settings.whole_call = std::chrono::milliseconds(request.timeout_ms);
  http::Client::Handlers handlers;
  handlers.headers = request.headers;
  // Small bodies are sent at once, never after waiting for a 100 Continue.
  handlers.headers.push_back("Expect:");
  handlers.stop = request.stop;
  try {
    http::Client client(settings);
    auto body = client.read_body(request.url, request.post_body, request.max_body, std::move(handlers));
    answer.status = body.status;
    answer.complete = body.ok;
    answer.too_large = body.too_long;
    answer.error = std::move(body.error);
    answer.body = std::move(body.text);
  } catch (const std::bad_alloc&) {
    answer.error = "the HTTP client could not start";
  }
  return answer;
}

}  // namespace orvanta::receiver
