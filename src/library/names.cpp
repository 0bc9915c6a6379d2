/*
 * Cuts artist texts into names and other texts into words, and makes the key by which two
 * spellings count as one name. split_names trims its pieces and uses name_key to drop repeats,
 * while the spelling it returns is the one written.
 */
#include "library/names.hpp"

#include "lib/text.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

// The white-space test of one character at byte `i`; `next` is where the next starts.
bool is_space_at(std::string_view s, size_t i, size_t& next) {
  // A character that cannot be read counts as no white space, so it stays part of a word.
  next = i;
  auto c = text::next_code_point(s, next);
  return c && text::is_white_space(*c);
}

}  // namespace

std::string name_key(std::string_view name) { return text::to_lower(text::trim_white(name)); }

std::vector<std::string> split_unicode_words(std::string_view s) {
  std::vector<std::string> words;
  constexpr size_t kNone = std::string_view::npos;
  size_t i = 0, next = 0, word_start = kNone;
  // `i` moves by whole characters, so a word is never cut inside one.
  while (i < s.size()) {
    bool space = is_space_at(s, i, next);
    if (space && word_start != kNone) {
      words.emplace_back(s.substr(word_start, i - word_start));
      word_start = kNone;
    } else if (!space && word_start == kNone) {
      word_start = i;
    }
    i = next;
  }
  // A word that runs to the end of the text meets no space to close it.
  if (word_start != kNone) words.emplace_back(s.substr(word_start));
  return words;
}

std::vector<std::string> split_names(const std::string& text) {
  static const char* const kSeparators[] = {";",       "/",     ",",     " & ",        " feat. ",
                                            " Feat. ", " ft. ", " Ft. ", " featuring "};
  std::vector<std::string> parts{text};
  // Each separator cuts the pieces left by those before it: "A feat. B & C; a" becomes A, B, C and
  // a, and the last then falls to the first as a repeat.
  for (const char* sep_c : kSeparators) {
    std::string_view sep(sep_c);
    std::vector<std::string> next;
    for (const std::string& part : parts) {
      size_t pos = 0;
      for (;;) {
        size_t hit = part.find(sep, pos);
        std::string_view raw =
            std::string_view(part).substr(pos, hit == std::string::npos ? std::string::npos : hit - pos);
        std::string piece(text::trim_white(raw));
        if (!piece.empty()) next.push_back(std::move(piece));
        if (hit == std::string::npos) break;
        pos = hit + sep.size();
      }
    }
    parts = std::move(next);
  }
  std::vector<std::string> names;
  std::vector<std::string> seen;
  for (std::string& p : parts) {
    std::string key = name_key(p);
    bool dup = false;
    // The first spelling met is kept, and the names stay in text order.
    for (const auto& k : seen) dup = dup || k == key;
    if (dup) continue;
    seen.push_back(std::move(key));
    names.push_back(std::move(p));
  }
  // Empty text or separators alone leave no pieces, yet callers get at least one name.
  if (names.empty()) names.emplace_back("Unknown Artist");
  return names;
}

}  // namespace orvanta::library
