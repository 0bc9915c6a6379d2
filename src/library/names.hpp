#pragma once
// Name rules shared by the library: splitting artist texts into names and search
// texts into words. Pure functions, no database; the text rules are lib/text.hpp.
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::library {

// Splits at runs of Unicode white space; no empty words.
std::vector<std::string> split_unicode_words(std::string_view text);

}  // namespace orvanta::library
