#include "radio/radio_text.hpp"

#include <unicode/uchar.h>

#include "lib/text.hpp"

namespace orvanta::radio {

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

}  // namespace orvanta::radio
