/*
 * Makes the bridge key and judges requests by the text of their headers and path. The checks keep
 * no state: the caller passes in the header values, the key and the port. host_allowed and
 * origin_allowed share one comparison against the loopback names, while carries_key finds the
 * cookie through cookie_value and compares keys through same_secret. route_of sorts paths
 * separately, leaving it to the caller to decide which routes need the key.
 */
#include "shell/bridge_access.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "lib/app_error.hpp"
#include "lib/unique_fd.hpp"

namespace orvanta::shell {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

bool fill_from_urandom(unsigned char* buf, size_t n) {
  UniqueFd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd.get(), buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    // End of file or an error stops the loop with got below n, which the caller sees as false.
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got == n;
}

bool fill_random(unsigned char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::getrandom(buf + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    // Starts the whole buffer again from the device, overwriting whatever getrandom had already
    // delivered.
    if (r <= 0) return fill_from_urandom(buf, n);
    got += static_cast<size_t>(r);
  }
  return true;
}

// host:port with host one of ours; `prefix` is "" for Host and "http://" for Origin.
bool loopback_authority(std::string_view value, std::string_view prefix, uint16_t port) {
  value = trim(value);
  std::string suffix = ":" + std::to_string(port);
  for (std::string_view host : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    // The whole text must match, port included: for port 8080, both "localhost" and
    // "localhost:80801" are refused.
    std::string want = std::string(prefix) + std::string(host) + suffix;
    if (iequals(value, want)) return true;
  }
  return false;
}

}  // namespace

std::string make_bridge_key() {
  unsigned char bytes[32];
  if (!fill_random(bytes, sizeof bytes)) throw AppError::io_text("no random source for the bridge key");
  static const char digits[] = "0123456789abcdef";
  std::string key;
  key.reserve(64);
  // High four bits first, so the byte 0x3f becomes "3f" and 32 bytes fill the 64 reserved
  // characters.
  for (unsigned char b : bytes) {
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

bool host_allowed(std::string_view host, uint16_t port) { return loopback_authority(host, "", port); }

bool origin_allowed(std::string_view origin, uint16_t port) { return loopback_authority(origin, "http://", port); }

// The first pair with the name wins, and names are case-sensitive. The result is a view into the
// header, so the header's text must outlive it.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) {
      std::string_view v = trim(pair.substr(eq + 1));
      // The size check keeps a single quote character from counting as both the opening and the
      // closing one.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return std::nullopt;
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are collected over the full length instead of returning at the first one; only
  // unequal lengths end early.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string key_cookie_name(uint16_t port) { return "orvanta_key_" + std::to_string(port); }

bool carries_key(std::string_view cookie_header, std::string_view authorization, std::string_view key, uint16_t port) {
  // same_secret finds two empty texts equal, so without this an empty cookie value would match an
  // empty key.
  if (key.empty()) return false;
  if (auto v = cookie_value(cookie_header, key_cookie_name(port)); v && same_secret(*v, key)) return true;
  authorization = trim(authorization);
  // "Bearer " is seven characters with its space. The value is already trimmed, so a longer one
  // has a token after the scheme.
  if (authorization.size() > 7 && iequals(authorization.substr(0, 7), "Bearer ")) {
    if (same_secret(trim(authorization.substr(7)), key)) return true;
  }
  return false;
}

// The first "br" item decides, and a "*" item is not taken as brotli. "gzip, br;q=0.5" accepts;
// "br;q=0" refuses.
bool accepts_brotli(std::string_view header) {
  while (!header.empty()) {
    size_t comma = header.find(',');
    std::string_view item = trim(header.substr(0, comma));
    size_t semi = item.find(';');
    if (iequals(trim(item.substr(0, semi)), "br")) {
      if (semi == std::string_view::npos) return true;
      std::string_view params = trim(item.substr(semi + 1));
      // q=0, q=0.0, q=0.000 refuse; any other weight accepts.
      if (params.size() >= 2 && (params[0] == 'q' || params[0] == 'Q') && params[1] == '=') {
        std::string_view q = trim(params.substr(2));
        // Zero means a leading 0 followed by nothing but zeros and dots: "0.000" refuses, while
        // the 1 in "0.001" makes it accept.
        bool zero = !q.empty() && q[0] == '0' && q.find_first_not_of("0.", 0) == std::string_view::npos;
        return !zero;
      }
      return true;
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

// Matching is case-sensitive, and whatever fits no other route is a Page: "/launch/" and "/invoke"
// both end there. The server asks no key for Page, so a new route that needs one must be
// recognised before the last line.
Route route_of(std::string_view path) {
  if (path == "/launch") return Route::Launch;
  if (path.starts_with("/invoke/")) return Route::Invoke;
  if (path == "/events") return Route::Events;
  if (path.starts_with("/asset/")) return Route::Asset;
  return Route::Page;
}

}  // namespace orvanta::shell
