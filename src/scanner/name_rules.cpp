#include "scanner/name_rules.hpp"

#include <array>

#include "lib/json.hpp"

namespace orvanta::scanner {

namespace {

bool is_white(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point at `i` (the text is valid UTF-8 there); sets its length.
uint32_t decode_at(std::string_view s, size_t i, size_t& len) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) { len = 1; return c; }
  if ((c >> 5) == 6 && i + 1 < s.size()) { len = 2; return ((c & 0x1Fu) << 6) | (b(1) & 0x3Fu); }
  if ((c >> 4) == 14 && i + 2 < s.size()) {
    len = 3;
    return ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
  }
  if ((c >> 3) == 30 && i + 3 < s.size()) {
    len = 4;
    return ((c & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
  }
  len = 1;
  return 0xFFFD;
}

// Start of the code point that ends just before `end`.
size_t prev_start(std::string_view s, size_t end) {
  size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && end - i < 4) --i;
  return i;
}

}  // namespace

std::string_view trim_white(std::string_view s) {
  size_t a = 0;
  while (a < s.size()) {
    size_t len;
    if (!is_white(decode_at(s, a, len))) break;
    a += len;
  }
  size_t b = s.size();
  while (b > a) {
    size_t start = prev_start(s, b);
    size_t len;
    if (!is_white(decode_at(s, start, len))) break;
    b = start;
  }
  return s.substr(a, b - a);
}

std::optional<std::string> clean_tag_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = trim_white(*text);
  while (!t.empty() && t.front() == '\0') t.remove_prefix(1);
  while (!t.empty() && t.back() == '\0') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

StemFallback title_from_stem(std::string_view stem) {
  size_t digits = 0;
  while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
  if (digits >= 1 && digits <= 3) {
    int64_t track = 0;
    for (size_t i = 0; i < digits; ++i) track = track * 10 + (stem[i] - '0');
    std::string_view rest = stem.substr(digits);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '-' || rest.front() == '.' || rest.front() == '_'))
      rest.remove_prefix(1);
    rest = trim_white(rest);
    std::string title = rest.empty() ? std::string(trim_white(stem)) : std::string(rest);
    return {title, track};
  }
  return {std::string(trim_white(stem)), std::nullopt};
}

bool is_disc_folder_name(std::string_view name) {
  std::string lower = ascii_lower(name);
  std::string_view rest;
  if (lower.rfind("disc", 0) == 0 || lower.rfind("disk", 0) == 0) {
    rest = std::string_view(name).substr(4);
  } else if (lower.rfind("cd", 0) == 0) {
    rest = std::string_view(name).substr(2);
  } else {
    return false;
  }
  rest = trim_white(rest);
  if (rest.empty()) return false;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int64_t> parse_number_text(std::string_view text) {
  size_t slash = text.find('/');
  if (slash != std::string_view::npos) text = text.substr(0, slash);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<int64_t> parse_year_text(std::string_view text) {
  text = trim_white(text);
  if (text.size() < 4) return std::nullopt;
  int64_t year = 0;
  for (size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (text.size() > 4 && text[4] >= '0' && text[4] <= '9') return std::nullopt;
  if (year == 0) return std::nullopt;
  return year;
}

std::string_view artwork_extension(std::string_view mime) {
  std::string m = ascii_lower(mime);
  if (m == "image/png") return "png";
  if (m == "image/bmp" || m == "image/x-ms-bmp" || m == "image/x-bmp") return "bmp";
  if (m == "image/gif") return "gif";
  return "jpg";
}

bool is_cover_stem(std::string_view s) {
  static constexpr std::array<std::string_view, 6> kNames = {"folder", "cover", "front", "album", "artwork", "albumart"};
  for (auto n : kNames) {
    if (s == n) return true;
  }
  return false;
}

bool is_albumart_prefixed(std::string_view s) { return s.rfind("albumart", 0) == 0; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_valid_utf8(std::string_view text) { return valid_utf8(text) == text; }

}  // namespace orvanta::scanner
