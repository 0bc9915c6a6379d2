#pragma once
// The two forms of a search query: the LIKE pattern and the full-text prefix text.
#include <string>

namespace orvanta::library {

// "%" + text + "%": `%` and `_` typed by the user stay wildcards.
std::string like_pattern(const std::string& trimmed_query);

// Each white-space separated word as a quoted prefix phrase ("word"*), quotes
// inside a word doubled, joined by single blanks.
std::string fts_match_query(const std::string& trimmed_query);

}  // namespace orvanta::library
