/*
 * Decodes, repairs, shortens, trims and changes the case of UTF-8 text with ICU. Most functions
 * step through the text with next_code_point, which moves past ill-formed bytes as well, so each
 * caller decides whether to reject, replace or count them. Case mapping repairs its input first
 * and uses a case map held per thread. Positions and sizes are in bytes, except where code points
 * are counted, as in shortened.
 */
#include "lib/text.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

namespace orvanta::text {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

bool is_trail(unsigned char b) { return (b & 0xC0) == 0x80; }

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case map per thread: a UCaseMap is not safe to share between threads.
UCaseMap* root_case_map() {
  // Opened once per thread and closed when the thread ends. If opening fails, the null stays for
  // that thread and map_case returns its repaired input with the case unchanged.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode err = U_ZERO_ERROR;
    // "" is ICU's root locale; nullptr would mean the process's default locale.
    UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &err);
    return std::unique_ptr<UCaseMap, CaseMapCloser>(U_SUCCESS(err) ? m : nullptr);
  }();
  return map.get();
}

using CaseFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, CaseFn fn) {
  std::string in = valid_utf8(text);
  UCaseMap* map = root_case_map();
  if (in.empty() || !map) return in;
  // Case mapping can lengthen text: U+0130 takes two bytes and its lower case three. The spare 16
  // bytes let small growth fit at the first attempt.
  std::string out(in.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = fn(map, out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the full length needed, so the second attempt has room for the
      // result and a terminating zero.
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(err)) return in;
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return in;
}

}  // namespace

// `at` must be below text.size(). It moves on by at least one byte even when nothing is returned,
// which is what ends the callers' loops.
std::optional<char32_t> next_code_point(std::string_view text, size_t& at) {
  // ICU's decoder stops an ill-formed sequence at its maximal subpart.
  UChar32 c;
  U8_NEXT(text.data(), at, text.size(), c);
  if (c < 0) return std::nullopt;
  return static_cast<char32_t>(c);
}

// Each ill-formed sequence becomes one U+FFFD, so the result can be longer than the input: the
// bytes 61 FF 62 become 61 EF BF BD 62.
std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      // ASCII runs are copied in one piece.
      while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
      out.append(text.substr(start, i - start));
      continue;
    }
    if (next_code_point(text, i))
      out.append(text.substr(start, i - start));
    else
      out += kReplacementUtf8;
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!next_code_point(text, i)) return false;
  }
  return true;
}

// An ill-formed sequence counts as one, which matches the length of to_code_points.
size_t count_code_points(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) next_code_point(text, i);
  return n;
}

std::u32string to_code_points(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i).value_or(kReplacement));
  return out;
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    char buf[U8_MAX_LENGTH];
    size_t len = 0;
    bool error = false;
    // Sets `error` for surrogates and values above 0x10FFFF, which have no UTF-8 form.
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, sizeof buf, c, error);
    if (error)
      out += kReplacementUtf8;
    else
      out.append(buf, len);
  }
  return out;
}

// `max` counts code points and includes the ellipsis. With max 5, "abcde" comes back whole, while
// "abcdefg" keeps four and becomes "abcd" plus the ellipsis. The second loop reads just far enough
// to tell whether the text exceeds max.
std::string shortened(std::string_view text, size_t max) {
  size_t at = 0, n = 0;
  while (at < text.size() && n + 1 < max) {
    next_code_point(text, at);
    ++n;
  }
  size_t keep = at;
  for (; at < text.size() && n <= max; ++n) next_code_point(text, at);
  if (n <= max && at >= text.size()) return std::string(text);
  return valid_utf8(text.substr(0, keep)) + "\u2026";
}

std::string utf8_or_windows_1252(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  // 0x80-0x9F; the rest of the code is Latin-1, byte value = code point.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u32string chars;
  chars.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    // The unsigned copy matters, as a plain char may be negative. Byte 0x93 becomes U+201C through
    // the table; 0xE9 lies outside it and becomes U+00E9.
    chars.push_back(b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b);
  }
  return to_utf8(chars);
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  // The range check comes before the cast to ICU's signed type.
  return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Returns a view into the caller's text, valid only as long as that text. An ill-formed sequence
// counts as no white space and stops the trimming on its side.
std::string_view trim_white(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    auto c = next_code_point(text, next);
    if (!c || !is_white_space(*c)) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    // The last character starts at the nearest byte before `end` that is no trail
    // byte; it counts only when it is well-formed and ends exactly at `end`.
    size_t start = end - 1;
    while (start > begin && is_trail(static_cast<unsigned char>(text[start])) && end - start < U8_MAX_LENGTH) --start;
    // For "a" followed by C2 A0, `start` steps back from A0 to C2, the pair decodes to U+00A0
    // ending exactly at `end`, and both bytes go.
    size_t next = start;
    auto c = next_code_point(text, next);
    if (!c || next != end || !is_white_space(*c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string valid_trimmed(std::string_view text) {
  std::string valid = valid_utf8(text);
  // The view points into `valid`, so it must be copied into a string before returning.
  std::string_view trimmed = trim_white(valid);
  return std::string(trimmed);
}

std::string to_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

std::string to_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }

}  // namespace orvanta::text
