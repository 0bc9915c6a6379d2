#pragma once
// The text rules of stream titles that are the radio's own (the others are lib/text.hpp).
#include <string>
#include <string_view>

namespace orvanta::radio {

// True when the text holds a Unicode alphabetic or numeric character.
bool has_letter_or_digit(std::string_view text);

// The text without control characters (C0, DEL and C1) or line and paragraph
// separators: a stretch of white space and such characters that holds one of them
// becomes one space when it holds white space (tabs and line breaks are white
// space), and nothing otherwise (a NUL, BEL or ESC between two letters goes).
// Text without them comes back as it is; ill-formed bytes are kept.
std::string without_controls(std::string_view text);

}  // namespace orvanta::radio
