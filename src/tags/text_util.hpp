#pragma once
// Small text helpers for tag values: Unicode white-space trimming and blank tests.
#include <string>
#include <string_view>

namespace orvanta::tags {

// True for the code points of Unicode's White_Space property.
bool is_unicode_space(char32_t c);

// The text without Unicode white space at either end (invalid UTF-8 is left as it is).
std::string_view trim_space(std::string_view text);

inline bool is_blank(std::string_view text) { return trim_space(text).empty(); }

}  // namespace orvanta::tags
