// The clean-up rules as a table of inputs and outputs, non-ASCII cases included:
// digits, white space and word boundaries must follow Unicode, not ASCII.
#include "tags/cleanup_rules.hpp"

#include <gtest/gtest.h>

namespace orvanta::tags {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(tags_cleanup_rules, BuiltInRulesTable) {
  const CleanupRules rules = build_cleanup_rules({});
  const Case cases[] = {
      {"Song (320 kbps)", "Song"},
      {"Song [HQ]", "Song"},
      {"Song 128kb/s", "Song"},
      {"Artist - www.example.com", "Artist"},
      {"Artist - mp3skull - Title", "Artist - Title"},
      {"MP3SKULL Title", "Title"},
      {"www.example.com", ""},
      {"Title (Official) [www.site.com]", "Title (Official)"},
      {"Song ~ https://site.co.uk/path?x=1", "Song"},
      {"Song | example.net/dl/file", "Song"},
      {"Song  Title", "Song Title"},
      {"  Song  ", "Song"},
      {"Song – VBR", "Song"},
      {"High  Quality Song", "Song"},
      {"Plain Title", "Plain Title"},
      {"Hqx", "Hqx"},                  // not a whole word
      {"Song.comedy", "Song.comedy"},  // the domain must end at a word boundary
      // Non-ASCII letters are word characters: no boundary inside these words.
      {"Éhq", "Éhq"},
      {"hqé", "hqé"},
      {"mp3skullé", "mp3skullé"},
      {"日本vbr", "日本vbr"},
      {"Café HQ", "Café"},
      {"naïve mp3skull", "naïve"},
      {"Песня 320kbps", "Песня"},
      // Unicode digits and white space.
      {"Song ١٢٨ kbps", "Song"},
      {"Song 128\u2009kbps", "Song"},
      {"Song\u00A0(\u3000)", "Song"},
      {"Song\u3000\u3000Title", "Song Title"},
      {"Ünïcode•", "Ünïcode"},
      {"·Lead", "Lead"},
      {"[Song", "[Song"},
      {"Song [", "Song"},
      {") Song", "Song"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_field_value(rules, c.input), c.expected) << "input: " << c.input;
}

TEST(tags_cleanup_rules, UserEntriesMatchLiterallyInAnyCaseAnywhere) {
  const CleanupRules rules = build_cleanup_rules({"a.b(c)", "   ", "ÄÖ", "[x"});
  EXPECT_EQ(rules.noise.size(), 5u + 3u);  // the blank entry is skipped
  const Case cases[] = {
      {"XA.B(C)Y", "X Y"},
      {"AxB(C)", "AxB(C)"},  // the dot is literal
      {"Songäö", "Song"},    // Unicode case folding
      {"Song [X]", "Song ]"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_field_value(rules, c.input), c.expected) << "input: " << c.input;
}

TEST(tags_cleanup_rules, EverySiteNameIsPlainAndRemoved) {
  const auto& names = cleanup_site_names();
  EXPECT_EQ(names.size(), 29u);
  const CleanupRules rules = build_cleanup_rules({});
  for (const auto& n : names) {
    EXPECT_GE(n.size(), 6u);
    EXPECT_LE(n.size(), 15u);
    EXPECT_EQ(clean_field_value(rules, "Title - " + n), "Title") << n;
  }
}

TEST(tags_cleanup_rules, ReplaceEveryHandlesAdjacentMatchesWithoutOverlap) {
  const CleanupRules rules = build_cleanup_rules({});
  // The quality-word rule: neighbours separated by one space share that space as context.
  EXPECT_EQ(replace_every(*rules.noise[4].re, "hq hq hq", "_"), "_ _ _");
  EXPECT_EQ(replace_every(*rules.noise[4].re, "hqhq hq", "_"), "hqhq _");
}

}  // namespace
}  // namespace orvanta::tags
