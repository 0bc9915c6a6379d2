#pragma once
// The text rule of stream titles that is the radio's own (the others are lib/text.hpp).
#include <string_view>

namespace orvanta::radio {

// True when the text holds a Unicode alphabetic or numeric character.
bool has_letter_or_digit(std::string_view text);

}  // namespace orvanta::radio
