/*
 * Parses an absolute URL in one forward pass and can write it back in normalised form.
 * parse_web_url cleans the input, reads the scheme and picks one of four routes: file, other
 * special schemes, schemes followed by "//", and the rest. Those routes share the authority, host
 * and path helpers, which fill one WebUrl as they go. The scheme must be set before the authority
 * is read, because default ports depend on it. Any failure discards the half-filled WebUrl, so
 * callers see a complete result or none.
 */
#include "receiver/web_url.hpp"

#include <unicode/uidna.h>

#include <array>
#include <cstring>
#include <memory>

namespace orvanta::receiver {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = lower(c);
  return out;
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  // Schemes without a default, "file" included, give none, and parse_authority then keeps whatever
  // port was written.
  return std::nullopt;
}

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// The percent-encode sets of the standard, each including the ones before it.
enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_set(unsigned char c, EncodeSet set) {
  // Control characters, DEL and all non-ASCII bytes are encoded in every set, so UTF-8 text is
  // escaped byte by byte. '%' is in no set, which leaves existing escapes as they are instead of
  // encoding them twice.
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0: return false;
    case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery: return in_set(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path: return in_set(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return in_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

void append_encoded(std::string& out, std::string_view s, EncodeSet set) {
  static const char* hex = "0123456789ABCDEF";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (in_set(c, set)) {
      // The high four bits come first: a space, 0x20, becomes "%20".
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
}

std::string encoded(std::string_view s, EncodeSet set) {
  std::string out;
  append_encoded(out, s, set);
  return out;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the '%'. Anything else stays literal, so "%4" at the
    // end or "%zz" passes through unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// ---- IPv4 ----

// One part of an IPv4 address: decimal, 0x hexadecimal or 0 octal. Values that
// do not fit 32 bits are kept as 2^32 so they fail the range tests.
std::optional<uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // The prefix decides the radix: "0x10" is 16, "010" is 8 and a lone "0" stays decimal. A bare
  // "0x" leaves no digits and counts as 0.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : s) {
    int d = hex_value(c);
    // This also refuses digits too large for the radix, such as the 8 in "08".
    if (d < 0 || d >= radix) return std::nullopt;
    value = value * radix + d;
    // Capping at each step keeps the next multiplication inside 64 bits, however long the part is.
    if (value > (uint64_t{1} << 32)) value = uint64_t{1} << 32;
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    // Empty parts are kept: "1..2" gives three parts and "1." gives two, the last one empty. The
    // result has at least one part, so back() is valid for the callers.
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  // One trailing dot is allowed, so "1.2.3.4." is judged by its "4".
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  // All-digit parts count even when they are no valid number. A host ending in "09" is therefore
  // sent to parse_ipv4 and fails there, rather than passing as a domain.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  // Every part but the last stands for exactly one byte.
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last part fills all the bytes the others leave over. With four parts the limit is 2^8,
  // with two it is 2^24 and with one it is 2^32.
  uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  uint64_t address = numbers.back();
  // Earlier parts go to the top bytes. "127.1" gives 1 + (127 << 24), which is 127.0.0.1.
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

// ---- IPv6 ----

using Ipv6 = std::array<uint16_t, 8>;

std::optional<Ipv6> parse_ipv6(std::string_view in) {
  Ipv6 address{};
  int piece = 0;
  // The index of the piece after the "::", or -1 while none has been seen. It marks where the
  // zeros are opened up at the end.
  int compress = -1;
  size_t p = 0;
  // Reading past the end gives -1, so the look-ahead below needs no bounds tests of its own.
  auto at = [&](size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The "::" itself takes up one piece, left at zero, because it stands for at least one.
    compress = ++piece;
  }
  while (at(p) != -1) {
    // Eight pieces are full but input remains.
    if (piece == 8) return std::nullopt;
    // The colon after a piece is consumed with that piece, so a colon found here is the second of
    // a "::". Only one is allowed, since two would make the number of zeros ambiguous.
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    uint32_t value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<uint32_t>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal belong to a decimal byte, so the position goes back to
      // read them again.
      p -= static_cast<size_t>(length);
      // The dotted form fills two pieces, so it can start at index 6 at the latest.
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int v4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (at(p) == -1 || !is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          int number = at(p) - '0';
          // -1 means no digit yet. A further digit after a leading 0 is refused, so "0" is
          // accepted and "01" is not.
          if (v4_piece == -1)
            v4_piece = number;
          else if (v4_piece == 0)
            return std::nullopt;
          else
            v4_piece = v4_piece * 10 + number;
          if (v4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two bytes share a piece: 192 and 168 give 192 * 256 + 168 = 0xC0A8. The piece index
        // moves on after the second and fourth byte.
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + v4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon may not end the address.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress != -1) {
    // Moves the pieces read after "::" to the end, last one first, and leaves zeros in the gap.
    // For "::1", compress is 1 and piece is 2, so one swap takes the 1 from index 1 to index 7.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// Lower-case hexadecimal pieces, the first longest run of two or more zeros as "::".
std::string ipv6_text(const Ipv6& a) {
  // Starting at length 1 means a lone zero is never shortened, and the strict comparison below
  // keeps the first of two equally long runs.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // After an earlier piece one colon is already written, so a second completes the "::". At
      // the start both are needed.
      out += i == 0 ? "::" : ":";
      // The loop's own increment takes the last step over the run.
      i += best_len - 1;
      continue;
    }
    std::string piece;
    uint16_t v = a[i];
    // The body runs at least once, so a zero piece prints as "0".
    do {
      piece.insert(piece.begin(), hex[v & 15]);
      v >>= 4;
    } while (v);
    out += piece;
    if (i != 7) out += ":";
  }
  return out;
}

// ---- hosts ----

bool forbidden_host_char(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' || c == '<' ||
         c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}

// Stricter than the host rule. '%' is refused because domains are percent-decoded before this
// test, so one that is still there was not a valid escape or was itself escaped.
bool forbidden_domain_char(unsigned char c) { return forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7F; }

// Domain to ASCII with UTS #46 as the standard asks: non-transitional, bidi and
// joiner checks on, hyphen and DNS-length checks off.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  bool plain = true;
  for (char c : domain)
    if (static_cast<unsigned char>(c) >= 0x80) plain = false;
  std::string lowered = lower_ascii(domain);
  // Plain ASCII only needs lower-casing, so ICU is skipped. Labels with "xn--" still go through
  // it, because their encoded content has to be validated.
  if (plain && lowered.find("xn--") == std::string::npos) return lowered;

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UIDNA, void (*)(UIDNA*)> idna(
      uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status), uidna_close);
  if (U_FAILURE(status)) return std::nullopt;
  // A result that does not fit is reported by ICU as a failure status, so such a name is refused,
  // not cut short.
  std::array<char, 1024> buf{};
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t n = uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()), buf.data(),
                                     static_cast<int32_t>(buf.size()), &info, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // ICU reports these length and hyphen errors regardless of the options, so they are masked out
  // here. Any other error bit refuses the domain.
  const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                           UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (info.errors & ~ignored) return std::nullopt;
  std::string out(buf.data(), static_cast<size_t>(n));
  if (out.empty()) return std::nullopt;
  return out;
}

bool parse_host(std::string_view input, bool special, WebUrl& url) {
  if (!input.empty() && input.front() == '[') {
    // This also refuses a lone "[", so the substr below has two brackets to remove.
    if (input.back() != ']') return false;
    auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
    if (!v6) return false;
    url.host_kind = WebUrl::HostKind::Ipv6;
    url.host = "[" + ipv6_text(*v6) + "]";
    return true;
  }
  if (!special) {
    for (char c : input)
      if (forbidden_host_char(static_cast<unsigned char>(c))) return false;
    // Hosts of non-special schemes are kept as text: no decoding, no lower-casing and no IPv4
    // reading. An empty one is allowed.
    url.host_kind = input.empty() ? WebUrl::HostKind::Empty : WebUrl::HostKind::Opaque;
    url.host = encoded(input, EncodeSet::C0);
    return true;
  }
  auto ascii = domain_to_ascii(percent_decoded(input));
  if (!ascii) return false;
  // The test comes after decoding and mapping so that hidden delimiters are caught: "a%2Fb" has
  // become "a/b" by now and is refused.
  for (char c : *ascii)
    if (forbidden_domain_char(static_cast<unsigned char>(c))) return false;
  if (ends_in_a_number(*ascii)) {
    auto v4 = parse_ipv4(*ascii);
    if (!v4) return false;
    url.host_kind = WebUrl::HostKind::Ipv4;
    url.ipv4 = *v4;
    url.host = dotted_ipv4(*v4);
    return true;
  }
  url.host_kind = WebUrl::HostKind::Domain;
  url.host = *ascii;
  return true;
}

// ---- parts after the scheme ----

bool is_separator(char c, bool special) { return c == '/' || (special && c == '\\'); }

bool single_dot(std::string_view s) { return s == "." || lower_ascii(s) == "%2e"; }
bool double_dot(std::string_view s) {
  auto l = lower_ascii(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// The authority from `s` up to its end; returns the position after it, or npos on failure.
size_t parse_authority(std::string_view s, bool special, WebUrl& url) {
  size_t end = 0;
  while (end < s.size() && !is_separator(s[end], special) && s[end] != '?' && s[end] != '#') ++end;
  std::string_view auth = s.substr(0, end);
  // The last '@' separates the user information. Earlier ones belong to it and are encoded:
  // "a@b@host" has the user name "a%40b".
  size_t at = auth.rfind('@');
  std::string_view hostport = auth;
  if (at != std::string_view::npos) {
    std::string_view userinfo = auth.substr(0, at);
    size_t colon = userinfo.find(':');
    // Without a colon the position is npos, and substr then takes the whole text as the user name.
    url.username = encoded(userinfo.substr(0, colon), EncodeSet::Userinfo);
    if (colon != std::string_view::npos) url.password = encoded(userinfo.substr(colon + 1), EncodeSet::Userinfo);
    hostport = auth.substr(at + 1);
    if (hostport.empty()) return std::string_view::npos;
  }
  // Colons inside brackets belong to an IPv6 address, so only one outside them starts the port.
  bool in_brackets = false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < hostport.size(); ++i) {
    if (hostport[i] == '[') in_brackets = true;
    if (hostport[i] == ']') in_brackets = false;
    if (hostport[i] == ':' && !in_brackets) {
      colon = i;
      break;
    }
  }
  std::string_view host = hostport.substr(0, colon);
  if (host.empty() && (special || colon != std::string_view::npos)) return std::string_view::npos;
  if (!parse_host(host, special, url)) return std::string_view::npos;
  if (colon != std::string_view::npos) {
    std::string_view port = hostport.substr(colon + 1);
    // A colon with nothing after it is accepted and leaves the port unset.
    if (!port.empty()) {
      uint32_t value = 0;
      for (char c : port) {
        if (!is_digit(c)) return std::string_view::npos;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps value from overflowing on long input.
        if (value > 65535) return std::string_view::npos;
      }
      // For a scheme without a default the empty optional differs from every number, so the port
      // is stored. Port 80 on http is dropped.
      if (default_port(url.scheme) != value) url.port = static_cast<uint16_t>(value);
    }
  }
  return end;
}

// The path from `s` (which may start with its separator), then query and fragment.
void parse_path_query_fragment(std::string_view s, bool special, WebUrl& url) {
  size_t end = s.find_first_of("?#");
  std::string_view path = s.substr(0, end);
  if (special || !path.empty()) {
    size_t i = 0;
    if (i < path.size() && is_separator(path[i], special)) ++i;
    std::string buffer;
    // The end of the path closes the last segment just as a separator does, so the loop runs one
    // step past the last character.
    for (;; ++i) {
      bool at_end = i >= path.size();
      if (at_end || is_separator(path[i], special)) {
        // "/a/../b" pushes a, removes it at "..", then pushes b, giving "/b". A ".." with nothing
        // left to remove is ignored. At the very end a dot segment leaves an empty one, so "/a/.."
        // becomes "/" and keeps its slash.
        if (double_dot(buffer)) {
          if (!url.path.empty()) url.path.pop_back();
          if (at_end) url.path.emplace_back();
        } else if (single_dot(buffer)) {
          if (at_end) url.path.emplace_back();
        } else {
          url.path.push_back(buffer);
        }
        buffer.clear();
        if (at_end) break;
        continue;
      }
      append_encoded(buffer, path.substr(i, 1), EncodeSet::Path);
    }
  }
  if (end == std::string_view::npos) return;
  std::string_view tail = s.substr(end);
  size_t hash = tail.find('#');
  // If '#' comes first, a later '?' is part of the fragment. A '?' with nothing after it sets an
  // empty query, which href still writes, unlike an absent one.
  if (tail.front() == '?') {
    std::string_view query = tail.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
    url.query = encoded(query, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
  }
  if (hash != std::string_view::npos) url.fragment = encoded(tail.substr(hash + 1), EncodeSet::Fragment);
}

}  // namespace

bool WebUrl::special() const { return is_special_scheme(scheme); }

std::string WebUrl::path_text() const {
  if (opaque_path) return path.empty() ? "" : path.front();
  std::string out;
  for (auto& seg : path) out += "/" + seg;
  return out;
}

std::string WebUrl::href() const {
  std::string out = scheme + ":";
  if (host_kind != HostKind::None) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
    // Without a host, a path starting with an empty segment would be written as "//x" and read
    // back as a host. The "/." in front prevents that, and parsing drops it again.
    out += "/.";
  }
  out += path_text();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string dotted_ipv4(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) + "." +
         std::to_string(a & 255);
}

std::optional<WebUrl> parse_web_url(std::string_view input) {
  // Leading and trailing C0 controls and spaces go, then every tab and newline.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string s;
  s.reserve(input.size());
  // Tabs and newlines are removed from the middle as well, so a scheme or host broken across lines
  // is joined.
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') s += c;

  if (s.empty() || !is_alpha(s[0])) return std::nullopt;
  size_t i = 1;
  while (i < s.size() && (is_alpha(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  if (i >= s.size() || s[i] != ':') return std::nullopt;  // no scheme, and there is no base URL

  WebUrl url;
  url.scheme = lower_ascii(std::string_view(s).substr(0, i));
  std::string_view rest = std::string_view(s).substr(i + 1);
  bool special = url.special();

  if (url.scheme == "file") {
    // file: with or without a host; the host "localhost" reads as empty.
    if (rest.size() >= 2 && is_separator(rest[0], true) && is_separator(rest[1], true)) {
      rest.remove_prefix(2);
      size_t end = 0;
      while (end < rest.size() && !is_separator(rest[end], true) && rest[end] != '?' && rest[end] != '#') ++end;
      std::string_view host = rest.substr(0, end);
      if (host.empty()) {
        url.host_kind = WebUrl::HostKind::Empty;
      } else {
        // No port or user information is split off on this route, so a ':' or '@' in the host
        // makes the parse fail.
        if (!parse_host(host, true, url)) return std::nullopt;
        if (url.host == "localhost") {
          url.host_kind = WebUrl::HostKind::Empty;
          url.host.clear();
        }
      }
      rest.remove_prefix(end);
    } else {
      url.host_kind = WebUrl::HostKind::Empty;
    }
    parse_path_query_fragment(rest, true, url);
    return url;
  }

  if (special) {
    // The slashes after a special scheme are ignored, however many and whichever way.
    size_t p = 0;
    while (p < rest.size() && is_separator(rest[p], true)) ++p;
    rest.remove_prefix(p);
    size_t end = parse_authority(rest, true, url);
    if (end == std::string_view::npos) return std::nullopt;
    parse_path_query_fragment(rest.substr(end), true, url);
    return url;
  }

  if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    // Exactly two slashes go. A third one starts the path and leaves the host empty.
    rest.remove_prefix(2);
    size_t end = parse_authority(rest, false, url);
    if (end == std::string_view::npos) return std::nullopt;
    parse_path_query_fragment(rest.substr(end), false, url);
    return url;
  }
  if (!rest.empty() && rest[0] == '/') {
    parse_path_query_fragment(rest, false, url);
    return url;
  }
  // An opaque path, as in mailto:x or javascript:y.
  url.opaque_path = true;
  size_t end = rest.find_first_of("?#");
  url.path.push_back(encoded(rest.substr(0, end), EncodeSet::C0));
  // The rest starts at '?' or '#', so its path part is empty and the opaque text stored above
  // stays the only entry.
  if (end != std::string_view::npos) parse_path_query_fragment(rest.substr(end), false, url);
  return url;
}

}  // namespace orvanta::receiver
