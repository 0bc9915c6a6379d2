#pragma once
// Unicode text rules shared by the library: trimming, case folding for keys and
// sorting, and splitting artist texts into names. Pure functions, no database.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::library {

// Full Unicode lower-casing with ICU's root locale, whatever the process locale is.
// Invalid UTF-8 is replaced by U+FFFD first.
std::string lower_unicode(std::string_view text);

// Splits at runs of Unicode white space; no empty words.
std::vector<std::string> split_unicode_words(std::string_view text);

}  // namespace orvanta::library
