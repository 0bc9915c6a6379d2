/*
 * Trims Unicode white space from UTF-8 text, one code point at a time. trim_space works forward
 * from the start, then backward from the end, and halts at the first code point that is not white
 * space or can't be decoded. The result is a view into the caller's text, which must outlive it.
 */
#include "tags/text_util.hpp"

#include <cstdint>

namespace orvanta::tags {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Decodes the code point starting at s[i]; returns its length, 0 when invalid.
size_t decode_at(std::string_view s, size_t i, char32_t& out) {
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 0xC2 >> 5 is 6, so two bytes. A continuation
  // byte such as 0x80 matches no pattern and gives 0.
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    // For 0xC2 0xA0, c starts as 2 and becomes (2 << 6) | 0x20 = 0xA0, the no-break space.
    c = (c << 6) | (cb & 0x3F);
  }
  out = c;
  return len;
}

}  // namespace

std::string_view trim_space(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    char32_t c;
    size_t n = decode_at(s, start, c);
    if (n == 0 || !is_unicode_space(c)) break;
    start += n;
  }
  size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && end - k < 4) --k;
    char32_t c;
    size_t n = decode_at(s, k, c);
    // The code point must reach exactly to end. In "a", space, 0x80 the step back lands on the
    // space, whose length 1 stops short of end, so the stray byte is kept.
    if (n == 0 || k + n != end || !is_unicode_space(c)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

}  // namespace orvanta::tags
