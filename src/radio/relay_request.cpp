/*
 * Makes the relay's access token, builds the URLs that carry it, and reads both back from a
 * request line. The URL builder and the parser have to agree on the "/stream/" prefix, the
 * unescaped key and the "t=" query part. The parser only records whether the token matched;
 * refusing the request is left to its caller.
 */
#include "radio/relay_request.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "lib/siphash.hpp"
#include "lib/text.hpp"

namespace orvanta::radio {

namespace {

uint64_t random_u64() {
  // The shift leaves the low 32 bits zero, so the xor simply joins two 32-bit draws into one
  // 64-bit value.
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

// Lowest byte first whatever the machine's own order: 0x0102 in two bytes becomes 02 01.
void put_le(unsigned char* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::string make_relay_token() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ns = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  unsigned char time_le[16] = {0};
  put_le(time_le, static_cast<uint64_t>(ns), 8);  // the upper 64 bits of the 128-bit value stay 0
  unsigned char pid_le[4];
  put_le(pid_le, static_cast<uint32_t>(getpid()), 4);

  SipHasher first(random_u64(), random_u64(), 1, 3);
  first.write(time_le, sizeof time_le);
  first.write(pid_le, sizeof pid_le);
  uint64_t a = first.finish();
  SipHasher second(random_u64(), random_u64(), 1, 3);
  second.write_u64_le(a);
  uint64_t b = second.finish();

  // Two zero-padded groups of 16 digits and the closing NUL make 33; the padding keeps the token's
  // length fixed when a digest starts with zeros.
  char buf[33];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return buf;
}

std::string relay_url(uint16_t port, const std::string& key, const std::string& token) {
  return "http://127.0.0.1:" + std::to_string(port) + "/stream/" + key + "?t=" + token;
}

bool head_complete(std::string_view head) {
  return head.size() >= 4 && head.find("\r\n\r\n") != std::string_view::npos;
}

std::optional<RelayRequest> parse_relay_request(std::string_view head, const std::string& token) {
  // The views below point into this copy, so it has to live until the return.
  std::string text = text::valid_utf8(head);
  std::string_view line = text;
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  // Takes words off the front of line: "GET /stream/a?t=x HTTP/1.1" yields "GET", then
  // "/stream/a?t=x"; the version is never looked at. At the end of the line the word is empty.
  auto next_word = [&line]() -> std::string_view {
    size_t b = 0;
    while (b < line.size() && is_space(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && !is_space(line[e])) ++e;
    std::string_view w = line.substr(b, e - b);
    line.remove_prefix(e);
    return w;
  };
  std::string_view method = next_word();
  RelayRequest r;
  if (method == "HEAD")
    r.head = true;
  else if (method != "GET")
    return std::nullopt;
  std::string_view target = next_word();
  if (target.empty()) return std::nullopt;

  size_t q = target.find('?');
  std::string_view path = target.substr(0, q);
  std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
  static constexpr std::string_view kPrefix = "/stream/";
  if (path.size() >= kPrefix.size() && path.substr(0, kPrefix.size()) == kPrefix) r.key = path.substr(kPrefix.size());

  std::string wanted = "t=" + token;
  size_t pos = 0;
  while (true) {
    size_t amp = query.find('&', pos);
    std::string_view part = query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    // Parts are compared whole, so "a=1&t=" plus the token passes, but the token with one more
    // character does not.
    if (part == wanted) r.token_ok = true;
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
  return r;
}

}  // namespace orvanta::radio
