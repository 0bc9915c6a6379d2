/*
 * Checks how an artist text is cut into distinct names, how a name becomes a key that ignores case
 * and outer blanks, and how words are split at Unicode white space. Most cases sit in tables; the
 * locale test changes settings of the whole process and has to put them back for the tests that
 * follow.
 */
#include "library/names.hpp"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <clocale>
#include <cstdlib>

#include "lib/text.hpp"
#include "library/upsert.hpp"

using namespace orvanta::library;

namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> names;
};

class library_split_names : public ::testing::TestWithParam<SplitCase> {};

TEST_P(library_split_names, GivesTheDistinctNamesInOrder) {
  EXPECT_EQ(split_names(GetParam().text), GetParam().names) << GetParam().text;
}

// An ampersand and "feat." divide names when blanks surround them, so "Ann&Bo" and "Xa feat.Yo"
// stay whole, and "FEAT." in capitals is no divider. Names that differ just in case count once, in
// their first spelling. A text with no name left gives "Unknown Artist".
INSTANTIATE_TEST_SUITE_P(
    Table, library_split_names,
    ::testing::Values(SplitCase{"Ann; Bo/Cy, Di & Ed feat. Flo", {"Ann", "Bo", "Cy", "Di", "Ed", "Flo"}},
                      SplitCase{"Ann/Bo", {"Ann", "Bo"}}, SplitCase{"Ann & Bo", {"Ann", "Bo"}},
                      SplitCase{"Ann&Bo", {"Ann&Bo"}}, SplitCase{"Xa feat.Yo", {"Xa feat.Yo"}},
                      SplitCase{"Xa Feat. Yo ft. Zu Ft. Wy featuring Vo", {"Xa", "Yo", "Zu", "Wy", "Vo"}},
                      SplitCase{"Xa FEAT. Yo", {"Xa FEAT. Yo"}}, SplitCase{"Ann; ann ; ANN", {"Ann"}},
                      SplitCase{" ; / ,, ", {"Unknown Artist"}}, SplitCase{"Ann ; & ", {"Ann", "&"}},
                      SplitCase{"", {"Unknown Artist"}},
                      // U+3000 ideographic space and U+00A0 are trimmed like blanks.
                      SplitCase{"\u3000Ann\u00a0;\u2003Bo ", {"Ann", "Bo"}},
                      SplitCase{"Émile; ÉMILE; émile", {"Émile"}}));

struct KeyCase {
  const char* name;
  const char* key;
};

class library_name_key : public ::testing::TestWithParam<KeyCase> {};

TEST_P(library_name_key, TrimsAndLowerCases) { EXPECT_EQ(name_key(GetParam().name), GetParam().key); }

// Lower-casing follows full Unicode rules: a sigma that ends a word becomes ς, and İ becomes an i
// followed by a combining dot. Blanks inside a name are kept.
INSTANTIATE_TEST_SUITE_P(Table, library_name_key,
                         ::testing::Values(KeyCase{"  ABBA ", "abba"},
                                           KeyCase{"\u2003Greatest Hits\u00a0", "greatest hits"}, KeyCase{"ÀÉÎ", "àéî"},
                                           KeyCase{"ΣΟΦΟΣ", "σοφος"}, KeyCase{"Iİ", "ii\u0307"}, KeyCase{"", ""},
                                           KeyCase{" \t\n", ""}, KeyCase{"a\u3000b", "a\u3000b"}));

// Under a Turkish locale, "I" must still lower-case to dotless-free "i": keys are
// made with the root locale, never the process's.
TEST(library_name_key_locale, IgnoresATurkishProcessLocale) {
  const char* old_lang = std::getenv("LANG");
  // Copied before setenv, which may invalidate the pointer from getenv. A null pointer means LANG
  // was unset, and the end of the test unsets it again.
  std::string saved_lang = old_lang ? old_lang : "";
  setenv("LANG", "tr_TR.UTF-8", 1);
  std::setlocale(LC_ALL, "tr_TR.UTF-8");  // may be absent on the machine; ICU's default below is the real test
  std::string saved_icu = uloc_getDefault();
  UErrorCode err = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &err);
  ASSERT_TRUE(U_SUCCESS(err));

  EXPECT_EQ(name_key("ISTANBUL"), "istanbul");
  EXPECT_EQ(orvanta::text::to_lower("DIŞ"), "diş");
  EXPECT_EQ(split_names("Ilgaz; ilgaz"), std::vector<std::string>{"Ilgaz"});

  // ICU calls do nothing when handed an error code that already holds a failure, so it is cleared
  // first.
  err = U_ZERO_ERROR;
  uloc_setDefault(saved_icu.c_str(), &err);
  std::setlocale(LC_ALL, "C");
  if (old_lang)
    setenv("LANG", saved_lang.c_str(), 1);
  else
    unsetenv("LANG");
}

TEST(library_words, SplitAtUnicodeWhiteSpaceRuns) {
  EXPECT_EQ(split_unicode_words("  love\u3000 me\tdo "), (std::vector<std::string>{"love", "me", "do"}));
  EXPECT_TRUE(split_unicode_words(" \u00a0 ").empty());
}

TEST(library_lower, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(orvanta::text::to_lower("AB\xff"), "ab\xEF\xBF\xBD");
}

}  // namespace
