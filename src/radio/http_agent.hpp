#pragma once
// The program's HTTP client (libcurl): its user agent, an 8-second connect
// time-out, an optional whole-call time-out, at most 10 redirects, http and https
// only (also after redirects), and statuses 400-599 reported as failures.
// One client per connection or search; a client is not shared between threads.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::radio {

// "Orvanta/0.1 (+<maker's web address>)".
std::string user_agent();

class HttpClient {
 public:
  explicit HttpClient(std::optional<std::chrono::milliseconds> whole_call);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  struct Handlers {
    std::vector<std::string> headers;                  // extra request headers, "Name: value"
    std::function<bool()> on_head;                     // the final answer's head has arrived
    std::function<bool(const char*, size_t)> on_body;  // one piece of the body as it arrives
    std::function<bool()> keep_going;                  // asked often, also while nothing arrives
  };
  struct Result {
    enum class Kind { Done, Stopped, Failed } kind = Kind::Done;
    std::string error;  // the failure's description when Failed
  };
  // A GET of url; a handler returning false stops the transfer (Stopped).
  Result get(const std::string& url, const Handlers& handlers);

  // A header of the final answer (after redirects): its value, or none.
  std::optional<std::string> header(const char* name) const;

  // A GET of a whole body of at most cap bytes, counted as it arrives.
  struct Body {
    bool ok = false;
    bool too_long = false;  // the answer passed the cap
    std::string text;   // the body when ok
    std::string error;  // the failure's description otherwise
  };
  Body get_body(const std::string& url, size_t cap, std::function<bool()> keep_going = {});

 private:
  void* curl_;
};

// The client with the program's settings.
inline std::unique_ptr<HttpClient> http_agent(std::optional<std::chrono::milliseconds> whole_call) {
  return std::make_unique<HttpClient>(whole_call);
}

}  // namespace orvanta::radio
