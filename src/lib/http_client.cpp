/*
 * Runs HTTP requests on one curl easy handle, driven through a multi handle so that a stop request
 * can interrupt the wait. The constructor sets the options that last for the client's life; send
 * sets those of one request, runs perform and sorts the outcome into done, stopped or failed. The
 * callbacks reach the caller's handlers through a Transfer on send's stack. read_body and get_body
 * are built on send and collect the answer in memory.
 */
#include "lib/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <new>
#include <stop_token>

namespace orvanta::http {

namespace {

// Every constructor calls this before it makes a handle; threads arriving together wait until the
// first has finished the set-up.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one send, given to both callbacks as their user pointer. `stopped` records that a
// handler refused, which curl's result code alone would show as an ordinary error.
struct Transfer {
  const Client::Handlers* handlers = nullptr;
  bool head_sent = false;
  bool stopped = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t->head_sent) {
    // Set before the handler is asked, so on_head runs once per send even when it refuses; send
    // calls it itself only if no piece ever came.
    t->head_sent = true;
    if (t->handlers->on_head && !t->handlers->on_head()) {
      t->stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (n > 0 && t->handlers->on_body && !t->handlers->on_body(data, n)) {
    t->stopped = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// A nonzero return makes curl abort the transfer. perform waits at most 1000 ms at a time, so
// keep_going is still asked while nothing arrives.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->handlers->keep_going && !t->handlers->keep_going()) {
    t->stopped = true;
    return 1;
  }
  return 0;
}

}  // namespace

Client::Client(const ClientSettings& settings) {
  global_init();
  CURL* c = curl_easy_init();
  if (!c) throw std::bad_alloc();
  CURLM* m = curl_multi_init();
  if (!m) {
    curl_easy_cleanup(c);
    throw std::bad_alloc();
  }
  curl_ = c;
  multi_ = m;
  // Keeps curl from using signals for its time-outs, which would affect the whole process and its
  // other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, settings.protocols.c_str());
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, settings.protocols.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, settings.max_redirects > 0 ? 1L : 0L);
  if (settings.max_redirects > 0) curl_easy_setopt(c, CURLOPT_MAXREDIRS, settings.max_redirects);
  if (settings.connect_timeout)
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  if (settings.whole_call) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.whole_call->count()));
  if (!settings.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, settings.user_agent.c_str());
  // "*" matches every host, so proxies named in the environment are passed over too.
  if (settings.direct) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  if (settings.fail_on_error_status) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  if (settings.receive_buffer > 0) curl_easy_setopt(c, CURLOPT_BUFFERSIZE, settings.receive_buffer);
}

Client::~Client() {
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_easy_cleanup(static_cast<CURL*>(curl_));
}

namespace {

// Runs the transfer on the client's multi handle until it ends or stop is asked:
// a stop wakes the wait at once, whatever the transfer is waiting for (a name,
// a connection, the first byte). CURLE_OK, the transfer's own result, or
// CURLE_ABORTED_BY_CALLBACK when it was stopped.
CURLcode perform(CURLM* multi, CURL* c, const std::stop_token& stop) {
  if (curl_multi_add_handle(multi, c) != CURLM_OK) return CURLE_FAILED_INIT;
  // If stop was already requested, this runs the wake-up at once and the loop leaves on its first
  // check. Its destructor waits for a wake-up under way, so none touches the multi handle after
  // perform returns.
  std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
  CURLcode code = CURLE_OK;
  bool ended = false;
  while (!ended) {
    if (stop.stop_requested()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
        // Copied out here because the message is no longer valid once the handle is removed below.
        code = msg->data.result;
        ended = true;
      }
    }
    if (ended || running == 0) break;
    // curl's own time-outs bound the wait; a stop ends it through the wake-up.
    if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  // Needed on every way out: the next send adds the same easy handle again, and the destructor
  // expects it to be detached.
  curl_multi_remove_handle(multi, c);
  return code;
}

}  // namespace

Client::Result Client::send(const std::string& url, const std::optional<std::string>& post_body,
                            const Handlers& handlers) {
  CURL* c = static_cast<CURL*>(curl_);
  Transfer t;
  t.handlers = &handlers;
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> list(nullptr, curl_slist_free_all);
  // curl_slist_append takes the old head and returns the new one, so ownership is released into
  // the call and taken back from its result.
  for (const auto& h : handlers.headers) list.reset(curl_slist_append(list.release(), h.c_str()));
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  if (post_body) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so the body must live until perform returns; the
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, handlers.keep_going ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  CURLcode code = perform(static_cast<CURLM*>(multi_), c, handlers.stop);
  // The header list and error buffer end with this call while the handle lives on, so its pointers
  // to them are cleared.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  if (post_body) curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);

  Result r;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  // Tested before the failure branch because a refusing handler also leaves an error code:
  // on_write's refusal ends as a write error.
  if (t.stopped || (code == CURLE_ABORTED_BY_CALLBACK && handlers.stop.stop_requested())) {
    r.kind = Result::Kind::Stopped;
  } else if (code != CURLE_OK) {
    r.kind = Result::Kind::Failed;
    r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
  } else if (!t.head_sent) {
    // An answer without a body: its head still counts.
    if (handlers.on_head && !handlers.on_head()) r.kind = Result::Kind::Stopped;
  }
  return r;
}

// Reads from the handle's latest transfer, so call it after send and before the next one.
std::optional<std::string> Client::header(const char* name) const {
  curl_header* h = nullptr;
  // Request -1: the last request of the transfer, the answer after every redirect.
  if (curl_easy_header(static_cast<CURL*>(curl_), name, 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h)
    return std::nullopt;
  return std::string(h->value ? h->value : "");
}

Client::Body Client::read_body(const std::string& url, const std::optional<std::string>& post_body, size_t cap,
                               Handlers handlers) {
  Body out;
  handlers.on_body = [&](const char* data, size_t n) {
    // Checked before appending, so the text never exceeds the cap: with a cap of 10 and 8 bytes
    // held, 2 more fit, while 3 more stop the transfer.
    if (out.text.size() + n > cap) {
      out.too_long = true;
      return false;
    }
    out.text.append(data, n);
    return true;
  };
  Result r = send(url, post_body, handlers);
  out.status = r.status;
  // Comes first because passing the cap also makes send report Stopped, which would otherwise give
  // the wrong text.
  if (out.too_long) {
    out.text.clear();
    out.error = "the answer is longer than " + std::to_string(cap) + " bytes";
  } else if (r.kind == Result::Kind::Failed) {
    out.text.clear();
    out.error = r.error;
  } else if (r.kind == Result::Kind::Stopped) {
    out.text.clear();
    out.error = "the request was stopped";
  } else {
    // Means the transfer completed, whatever the status: without fail_on_error_status a 404 is ok
    // too, with its page as the text.
    out.ok = true;
  }
  return out;
}

Client::Body Client::get_body(const std::string& url, size_t cap, std::function<bool()> keep_going,
                              std::stop_token stop) {
  Handlers h;
  h.keep_going = std::move(keep_going);
  h.stop = std::move(stop);
  return read_body(url, std::nullopt, cap, std::move(h));
}

std::string url_component(std::string_view text) {
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), curl_free);
  return escaped ? escaped.get() : "";
}

}  // namespace orvanta::http
