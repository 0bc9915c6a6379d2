#pragma once
// The program's one use of libcurl: a handle with the settings its feature
// chooses (protocols, redirects, time-outs, proxy, user agent), GETs and POSTs
// whose answers arrive piece by piece or whole under a byte cap counted as they
// arrive (curl applies its own size limit only to a declared length), and the
// failure's text. A stop request ends a transfer at once, whatever it waits for.
// A client is not shared between threads; it may serve several requests one
// after another.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::http {

struct ClientSettings {
  std::string protocols = "http,https";  // allowed, also after a redirect
  long max_redirects = 0;                // 0: redirects are not followed
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::optional<std::chrono::milliseconds> whole_call;
  std::string user_agent;             // none sent when empty
  bool direct = false;                // never through a proxy
  bool fail_on_error_status = false;  // statuses 400-599 end the call as failures
  long receive_buffer = 0;            // bytes per arrival; 0: curl's own
};

class Client {
 public:
  // Throws std::bad_alloc when curl cannot make a handle.
  explicit Client(const ClientSettings& settings);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  struct Handlers {
    std::vector<std::string> headers;                  // extra request headers, "Name: value"
    std::function<bool()> on_head;                     // the final answer's head has arrived
    std::function<bool(const char*, size_t)> on_body;  // one piece of the body as it arrives
    std::function<bool()> keep_going;                  // asked often, also while nothing arrives
    std::stop_token stop;                              // the transfer ends at once when stop is asked
  };
  struct Result {
    enum class Kind { Done, Stopped, Failed } kind = Kind::Done;
    long status = 0;    // the final answer's status; 0 when none arrived
    std::string error;  // the failure's description when Failed
  };
  // A POST of `post_body` when given, else a GET; a handler returning false, or
  // the handlers' stop request, stops the transfer (Stopped).
  Result send(const std::string& url, const std::optional<std::string>& post_body, const Handlers& handlers);
  Result get(const std::string& url, const Handlers& handlers) { return send(url, std::nullopt, handlers); }

  // A header of the final answer (after redirects): its value, or none.
  std::optional<std::string> header(const char* name) const;

  // A whole body of at most `cap` bytes.
  struct Body {
    bool ok = false;
    bool too_long = false;  // the answer passed the cap
    long status = 0;
    std::string text;   // the body when ok
    std::string error;  // the failure's description otherwise
  };
  // `handlers.on_body` is the cap's own; the others are used as given.
  Body read_body(const std::string& url, const std::optional<std::string>& post_body, size_t cap,
                 Handlers handlers = {});
  Body get_body(const std::string& url, size_t cap, std::function<bool()> keep_going = {}, std::stop_token stop = {});

 private:
  void* curl_;
  void* multi_;  // the transfers run here, so that a stop can wake their wait
};

// `text` percent-encoded for a URL's query or path (every byte but A-Z a-z 0-9 - . _ ~).
std::string url_component(std::string_view text);

}  // namespace orvanta::http
