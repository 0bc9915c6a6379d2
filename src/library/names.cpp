#include "library/names.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

#include "lib/json.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case map per thread: a UCaseMap is not safe to share between threads.
UCaseMap* root_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode err = U_ZERO_ERROR;
    // "" is ICU's root locale; nullptr would mean the process's default locale.
    UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &err);
    return std::unique_ptr<UCaseMap, CaseMapCloser>(U_SUCCESS(err) ? m : nullptr);
  }();
  return map.get();
}

bool is_space_at(std::string_view s, int32_t& i, int32_t& next) {
  UChar32 c;
  next = i;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), next, static_cast<int32_t>(s.size()), c);
  return c >= 0 && u_isUWhiteSpace(c);
}

}  // namespace

std::string lower_unicode(std::string_view text) {
  std::string in = valid_utf8(text);
  if (in.empty()) return in;
  UCaseMap* map = root_case_map();
  std::string out(in.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), in.data(),
                                     static_cast<int32_t>(in.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(err)) return in;
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return in;
}

std::string trim_unicode(std::string_view text) {
  auto n = static_cast<int32_t>(text.size());
  int32_t start = 0, next = 0;
  while (start < n && is_space_at(text, start, next)) start = next;
  // Walk forward remembering the end of the last non-space character.
  int32_t end = start, i = start;
  while (i < n) {
    bool space = is_space_at(text, i, next);
    if (!space) end = next;
    i = next;
  }
  return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::string name_key(std::string_view name) { return lower_unicode(trim_unicode(name)); }

std::vector<std::string> split_unicode_words(std::string_view text) {
  std::vector<std::string> words;
  auto n = static_cast<int32_t>(text.size());
  int32_t i = 0, next = 0, word_start = -1;
  while (i < n) {
    bool space = is_space_at(text, i, next);
    if (space && word_start >= 0) {
      words.emplace_back(text.substr(static_cast<size_t>(word_start), static_cast<size_t>(i - word_start)));
      word_start = -1;
    } else if (!space && word_start < 0) {
      word_start = i;
    }
    i = next;
  }
  if (word_start >= 0) words.emplace_back(text.substr(static_cast<size_t>(word_start)));
  return words;
}

std::vector<std::string> split_names(const std::string& text) {
  static const char* const kSeparators[] = {";", "/", ",", " & ", " feat. ", " Feat. ", " ft. ", " Ft. ", " featuring "};
  std::vector<std::string> parts{text};
  for (const char* sep_c : kSeparators) {
    std::string_view sep(sep_c);
    std::vector<std::string> next;
    for (const std::string& part : parts) {
      size_t pos = 0;
      for (;;) {
        size_t hit = part.find(sep, pos);
        std::string piece = trim_unicode(std::string_view(part).substr(pos, hit == std::string::npos ? std::string::npos : hit - pos));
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
    for (const auto& k : seen) dup = dup || k == key;
    if (dup) continue;
    seen.push_back(std::move(key));
    names.push_back(std::move(p));
  }
  if (names.empty()) names.emplace_back("Unknown Artist");
  return names;
}

}  // namespace orvanta::library
