/*
 * Assembles both query forms as strings; `say "hi"` becomes `"say"* """hi"""*`, where the doubling
 * keeps a typed quote from ending its phrase early.
 */
#include "library/search_text.hpp"

#include "library/names.hpp"

namespace orvanta::library {

std::string like_pattern(const std::string& trimmed_query) { return "%" + trimmed_query + "%"; }

std::string fts_match_query(const std::string& trimmed_query) {
  std::string out;
  for (const std::string& word : split_unicode_words(trimmed_query)) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (char ch : word) {
      out += ch;
      if (ch == '"') out += '"';
    }
    out += "\"*";
  }
  return out;
}

}  // namespace orvanta::library
