// Decoding, repair, code points and trimming read every byte sequence the same way:
// one U+FFFD per maximal ill-formed subpart, and ill-formed bytes are never white space.
#include "lib/text.hpp"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace orvanta::text {
namespace {

std::string hex(std::string_view s) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

#define R "\xEF\xBF\xBD"  // U+FFFD in UTF-8

struct TextCase {
  std::string in;
  std::string repaired;   // valid_utf8
  std::u32string points;  // to_code_points
  std::string trimmed;    // trim_white
};

const TextCase kCases[] = {
    {"", "", U"", ""},
    {"abc", "abc", U"abc", "abc"},
    {"\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600", U"\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600"},
    {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    // White space of every width at both ends; inner white space stays.
    {" \t\n\u00a0\u3000a b\u2003\u2028\u0085", " \t\n\u00a0\u3000a b\u2003\u2028\u0085",
     U" \t\n\u00a0\u3000a b\u2003\u2028\u0085", "a b"},
    {" \u00a0\u3000 ", " \u00a0\u3000 ", U" \u00a0\u3000 ", ""},
    // Neither U+0000, U+200B, U+FEFF nor U+FFFD is white space.
    {std::string(" \0 ", 3), std::string(" \0 ", 3), std::u32string(U" \0 ", 3), std::string("\0", 1)},
    {"\u200b\ufeffx\ufffd", "\u200b\ufeffx\ufffd", U"\u200b\ufeffx\ufffd", "\u200b\ufeffx\ufffd"},
    // Lone trail bytes and bytes that never start a sequence: one U+FFFD each.
    {"\x80", R, U"\ufffd", "\x80"},
    {"a\xBF\xFF\xFE"
     "b",
     "a" R R R "b", U"a\ufffd\ufffd\ufffdb",
     "a\xBF\xFF\xFE"
     "b"},
    // Overlong forms, among them overlong spaces: not white space, one U+FFFD per byte.
    {" \xC0\xA0 ", " " R R " ", U" \ufffd\ufffd ", "\xC0\xA0"},
    {"\xC1\x89x", R R "x", U"\ufffd\ufffdx", "\xC1\x89x"},
    {"\xE0\x80\xA0 ", R R R " ", U"\ufffd\ufffd\ufffd ", "\xE0\x80\xA0"},
    {"\xF0\x80\x80\xA0", R R R R, U"\ufffd\ufffd\ufffd\ufffd", "\xF0\x80\x80\xA0"},
    // Surrogates and values past U+10FFFF.
    {"\xED\xA0\x80", R R R, U"\ufffd\ufffd\ufffd", "\xED\xA0\x80"},
    {"\xF4\x90\x80\x80", R R R R, U"\ufffd\ufffd\ufffd\ufffd", "\xF4\x90\x80\x80"},
    // A sequence cut short is one U+FFFD, wherever it is cut.
    {"a\xE2\x82", "a" R, U"a\ufffd", "a\xE2\x82"},
    {"\xF0\x9F\x98 x", R " x", U"\ufffd x", "\xF0\x9F\x98 x"},
    {"\xE2\x82\xE2\x82\xAC", R "\u20ac", U"\ufffd\u20ac", "\xE2\x82\xE2\x82\xAC"},
    // A lead byte before a space or before a white character does not swallow it.
    {"\xC2 ", R " ", U"\ufffd ", "\xC2"},
    {" \xE2\u3000", " " R "\u3000", U" \ufffd\u3000", "\xE2"},
    {"\u3000\x80\x80\x80\x80\u3000", "\u3000" R R R R "\u3000", U"\u3000\ufffd\ufffd\ufffd\ufffd\u3000",
     "\x80\x80\x80\x80"},
};

TEST(lib_text, EachCaseDecodesRepairsAndTrimsAlike) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(hex(c.in));
    EXPECT_EQ(hex(valid_utf8(c.in)), hex(c.repaired));
    EXPECT_EQ(is_valid_utf8(c.in), c.repaired == c.in);
    EXPECT_EQ(to_code_points(c.in), c.points);
    EXPECT_EQ(count_code_points(c.in), c.points.size());
    EXPECT_EQ(to_utf8(c.points), c.repaired);
    EXPECT_EQ(hex(trim_white(c.in)), hex(c.trimmed));
    EXPECT_EQ(is_blank(c.in), c.trimmed.empty());
    EXPECT_EQ(hex(valid_trimmed(c.in)), hex(trim_white(c.repaired)));
    // The trimmed text is a view into the input.
    std::string_view t = trim_white(c.in);
    if (!t.empty()) {
      EXPECT_TRUE(t.data() >= c.in.data() && t.data() + t.size() <= c.in.data() + c.in.size());
    }
  }
}

TEST(lib_text, WhiteSpaceIsTheUnicodeProperty) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00a0', U'\u1680', U'\u2000', U'\u200a',
                     U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'})
    EXPECT_TRUE(is_white_space(c)) << static_cast<uint32_t>(c);
  for (char32_t c : {U'\0', U'\x1f', U'x', U'\u180e', U'\u200b', U'\u2060', U'\ufeff', U'\ufffd', char32_t{0xD800},
                     char32_t{0x110020}})
    EXPECT_FALSE(is_white_space(c)) << static_cast<uint32_t>(c);
}

TEST(lib_text, CodePointsThatAreNoScalarValueBecomeReplacements) {
  EXPECT_EQ(to_utf8(std::u32string{U'a', char32_t{0xD800}, char32_t{0x110000}, U'b'}), "a" R R "b");
}

TEST(lib_text, NextCodePointSkipsTheMaximalIllFormedSubpart) {
  std::string_view s = "\xF0\x9F\x98\xC3\xA9";
  size_t at = 0;
  EXPECT_EQ(next_code_point(s, at), std::nullopt);
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(next_code_point(s, at), U'\u00e9');
  EXPECT_EQ(at, 5u);
}

TEST(lib_text, BytesThatAreNotUtf8AreReadAsWindows1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"Sigur R\xF3s", "Sigur R\u00f3s"},        // Latin-1
      {"Sigur R\xC3\xB3s", "Sigur R\xC3\xB3s"},  // UTF-8 stays
      {"\x80 \x85 \x8A \x93x\x94 \x96 \x99 \x9F", "\u20ac \u2026 \u0160 \u201cx\u201d \u2013 \u2122 \u0178"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008d\u008f\u0090\u009d"},  // unassigned: the C1 control
      {"\xA0\xFF", "\u00a0\u00ff"},
      {"Caf\xC3\xA9 \xE9", "Caf\u00c3\u00a9 \u00e9"},  // one stray byte: the whole text is 1252
      {"\xF0\x9F\x8E\xB5", "\U0001f3b5"},
      {"\xF0\x9F\x8E", "\u00f0\u0178\u017d"},  // cut UTF-8
      {"\xED\xA0\x80", "\u00ed\u00a0\u20ac"},  // an encoded surrogate is no UTF-8
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(hex(utf8_or_windows_1252(in)), hex(want)) << hex(in);
}

TEST(lib_text, ShortenedKeepsWholeCodePoints) {
  const std::string ten(10, 'x');
  struct Case {
    std::string in;
    size_t max;
    std::string want;
  } cases[] = {
      {ten, 10, ten},
      {ten, 11, ten},
      {ten, 9, "xxxxxxxx\u2026"},
      {"\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9"},
      {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},
      {"\U0001f3b5\U0001f3b5\U0001f3b5", 2, "\U0001f3b5\u2026"},
      {"a\xFF\xFF"
       "b",
       4,
       "a\xFF\xFF"
       "b"},  // short enough: kept as it is
      {"a\xFF\xFF"
       "bc",
       4, "a" R R "\u2026"},
      {"abc", 1, "\u2026"},
      {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(shortened(c.in, c.max)), hex(c.want)) << c.in << " " << c.max;
  EXPECT_EQ(count_code_points(shortened(std::string(9'000'000, 'x'), 200)), 200u);
}

TEST(lib_text, CaseMappingIsFullAndIgnoresTheLocale) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"DI\u015e", "di\u015f", "DI\u015e"},
      {"Ilgaz iz", "ilgaz iz", "ILGAZ IZ"},
      {"Stra\u00dfe", "stra\u00dfe", "STRASSE"},
      {"\u0130stanbul", "i\u0307stanbul", "\u0130STANBUL"},  // root rules, not Turkish ones
      {"AB\xff", "ab" R, "AB" R},
      {"", "", ""},
  };
  // A Turkish default locale would map I to dotless i and i to dotted I.
  std::string saved = uloc_getDefault();
  UErrorCode err = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
  err = U_ZERO_ERROR;
  uloc_setDefault(saved.c_str(), &err);
}

#undef R

}  // namespace
}  // namespace orvanta::text
