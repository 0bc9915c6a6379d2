#include "radio/http_agent.hpp"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <new>

#include "radio/network_config.hpp"

namespace orvanta::radio {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpClient::Handlers* handlers = nullptr;
  bool head_sent = false;
  bool stopped = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t->head_sent) {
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

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->handlers->keep_going && !t->handlers->keep_going()) {
    t->stopped = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::string user_agent() {
  std::string agent = "Orvanta/0.1 (+";
  agent.append(config::kMakerWebAddress).append(")");
  return agent;
}

HttpClient::HttpClient(std::optional<std::chrono::milliseconds> whole_call) {
  global_init();
  CURL* c = curl_easy_init();
  if (!c) throw std::bad_alloc();
  curl_ = c;
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 8000L);
  if (whole_call) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(whole_call->count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
  // Larger arrivals: fewer callbacks and writes per megabyte relayed.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Station and directory links come from outside: never a local file or another protocol.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpClient::Result HttpClient::get(const std::string& url, const Handlers& handlers) {
  CURL* c = static_cast<CURL*>(curl_);
  Transfer t;
  t.handlers = &handlers;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* list = nullptr;
  for (const auto& h : handlers.headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, handlers.keep_going ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  CURLcode code = curl_easy_perform(c);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(list);

  Result r;
  if (t.stopped) {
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

std::optional<std::string> HttpClient::header(const char* name) const {
  curl_header* h = nullptr;
  // Request -1: the last request of the transfer, the answer after every redirect.
  if (curl_easy_header(static_cast<CURL*>(curl_), name, 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h) return std::nullopt;
  return std::string(h->value ? h->value : "");
}

HttpClient::Body HttpClient::get_body(const std::string& url, size_t cap, std::function<bool()> keep_going) {
  Body out;
  bool& too_long = out.too_long;
  Handlers h;
  h.keep_going = std::move(keep_going);
  h.on_body = [&](const char* data, size_t n) {
    if (out.text.size() + n > cap) {
      too_long = true;
      return false;
    }
    out.text.append(data, n);
    return true;
  };
  Result r = get(url, h);
  if (too_long) {
    out.text.clear();
    out.error = "the answer is longer than " + std::to_string(cap) + " bytes";
  } else if (r.kind == Result::Kind::Failed) {
    out.text.clear();
    out.error = r.error;
  } else if (r.kind == Result::Kind::Stopped) {
    out.text.clear();
    out.error = "the request was stopped";
  } else {
    out.ok = true;
  }
  return out;
}

}  // namespace orvanta::radio
