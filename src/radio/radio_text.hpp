#pragma once
// The Unicode text rules of the radio features (ICU, root locale).
#include <string>
#include <string_view>

namespace orvanta::radio {

// Outer Unicode white space removed (invalid UTF-8 replaced first).
std::string trim_text(std::string_view text);
// Full Unicode upper- and lower-case mappings.
std::string upper_text(std::string_view text);
std::string lower_text(std::string_view text);
// True when the text holds a Unicode alphabetic or numeric character.
bool has_letter_or_digit(std::string_view text);

}  // namespace orvanta::radio
