#include "radio/radio_text.hpp"

#include <unicode/uchar.h>

#include "lib/text.hpp"

namespace orvanta::radio {

namespace {

// The controls (C0, DEL, C1), and the line and paragraph separators, which are
// line breaks as much as CR and LF: none of them stays in a title.
bool is_replaced(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool in_stretch(char32_t c) { return is_replaced(c) || text::is_white_space(c); }

}  // namespace

bool has_letter_or_digit(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto cp = text::next_code_point(s, i);
    if (!cp) continue;
    auto c = static_cast<UChar32>(*cp);
    if (u_isUAlphabetic(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_charType(c) == U_DECIMAL_DIGIT_NUMBER ||
        u_charType(c) == U_LETTER_NUMBER || u_charType(c) == U_OTHER_NUMBER)
      return true;
  }
  return false;
}

std::string without_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // A stretch of white space and controls, [start, i).
    size_t start = i;
    bool replaced = false, spacing = false;
    while (i < s.size()) {
      size_t next = i;
      auto c = text::next_code_point(s, next);
      if (!c || !in_stretch(*c)) break;
      replaced = replaced || is_replaced(*c);
      spacing = spacing || text::is_white_space(*c);  // tabs and every line break among them
      i = next;
    }
    if (!replaced)
      out.append(s.substr(start, i - start));
    else if (spacing)
      out.push_back(' ');
    if (i == s.size()) break;
    // Everything up to the next stretch is kept as it is.
    size_t from = i;
    while (i < s.size()) {
      size_t next = i;
      auto c = text::next_code_point(s, next);
      if (c && in_stretch(*c)) break;
      i = next;
    }
    out.append(s.substr(from, i - from));
  }
  return out;
}

}  // namespace orvanta::radio
