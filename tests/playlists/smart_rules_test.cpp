// Reading rule texts and translating them into SQL: tables of cases.
#include "library/smart_rules.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::library;

namespace {

// A fixed clock handed to the translation, so every date cut-off below is an exact number instead
// of one that moves with the time of the run.
constexpr int64_t kNow = 1'700'000'000;

// Flattens a bound value into text with a type tag, so that comparing strings checks the type as
// well as the content. The number 5 bound as text gives "t:5", as an integer "i:5" and as a real
// "r:5.", and a rule that binds the wrong type therefore fails its case.
std::string show(const db::Value& v) {
  switch (v.type) {
    case db::Value::Type::Int: return "i:" + std::to_string(v.i);
    case db::Value::Type::Real: {
      // std::to_string writes six decimals, and the cut removes trailing zeros but stops at the
      // dot. So 1.0 becomes "1.000000" and then "r:1.", 100.0 becomes "r:100.", and 2.5 becomes
      // "r:2.5". Expected values in the table must keep that final dot for whole numbers.
      std::string s = std::to_string(v.d);
      return "r:" + s.substr(0, s.find_last_not_of('0') + 1);
    }
    case db::Value::Type::Text: return "t:" + v.s;
    default: return "null";
  }
}

// One case: a rule text, and the condition, bound values and ordering it must turn into. The
// values are written in the tagged form that show() produces.
struct Translation {
  const char* rules;
  const char* condition;
  std::vector<std::string> values;
  // Null when the case is about the condition only; the ordering is then left unchecked.
  const char* order;
};

class Translate : public ::testing::TestWithParam<Translation> {};

// Runs each row through the strict reader and then the translation. The strict reader throws on a
// text it cannot accept, so each row must be readable JSON of the right shape, even where its
// rules are meant to be dropped during translation.
TEST_P(Translate, ConditionValuesAndOrder) {
  const Translation& t = GetParam();
  SmartSql q = smart_rules_sql(read_smart_rules(t.rules), kNow);
  EXPECT_EQ(q.condition, t.condition);
  std::vector<std::string> values;
  // The order of the values matters as much as their content: the placeholders are plain `?`
  // marks, filled by position, so two swapped values would feed the wrong comparisons.
  for (const db::Value& v : q.values) values.push_back(show(v));
  EXPECT_EQ(values, t.values);
  if (t.order) {
    EXPECT_EQ(q.order, t.order);
  }
}

// The ordering for "album", which is also the fallback: a missing sort, a null sort and an unknown
// sort name all end up here.
const char* const kAlbum = "al.name COLLATE NOCASE, s.disc_number, s.track_number";
// 30 days are 2,592,000 seconds, so this is "i:1697408000". It must stay an integer, unlike the
// operands of number fields, which are bound as reals.
const std::string kMonthAgo = "i:" + std::to_string(kNow - 30 * 86400);

// Each condition starts with `s.missing = 0 AND (...)`, and the parentheses keep an OR between
// rules from letting missing songs back in. When no rule survives, the literal 1 fills them, so
// the SQL stays valid and matches every song that isn't missing. Days become a cut-off in seconds:
// 7.9 is cut to 7, and 1,700,000,000 - 604,800 gives 1,699,395,200. A negative count puts the
// cut-off in the future, and NaN counts as 0 days. Number operands that can't be read, such as
// "19x0" or [3], become 0 instead of dropping the rule.
INSTANTIATE_TEST_SUITE_P(
    playlists, Translate,
    ::testing::Values(
        // The two seeded smart playlists.
        Translation{
            R"({"match":"all","rules":[{"field":"date_added","op":"within_days","value":30}],"sort":"date_added","limit":200})",
            "s.missing = 0 AND (s.date_added >= ?)",
            {kMonthAgo},
            "s.date_added DESC, s.id DESC"},
        Translation{
            R"({"match":"all","rules":[{"field":"play_count","op":"gte","value":1}],"sort":"play_count","limit":100})",
            "s.missing = 0 AND (s.play_count >= ?)",
            {"r:1."},
            "s.play_count DESC, s.last_played DESC"},
        // No rules, and rules that are all dropped.
        Translation{"{}", "s.missing = 0 AND (1)", {}, kAlbum},
        Translation{R"({"rules":[{"field":"mood","op":"is","value":"x"},{"field":"title","op":"gt","value":"x"},
                    {"field":"year","op":"contains","value":1},{"field":"date_added","op":"not_within_days","value":3},
                    {"field":"Title","op":"is","value":"x"}]})",
                    "s.missing = 0 AND (1)",
                    {},
                    kAlbum},
        // Text fields and ops; non-string operands become their JSON text.
        Translation{R"({"rules":[{"field":"title","op":"is","value":5}]})",
                    "s.missing = 0 AND (lower(s.title) = lower(?))",
                    {"t:5"},
                    nullptr},
        Translation{R"({"rules":[{"field":"album","op":"is_not","value":true}]})",
                    "s.missing = 0 AND (lower(al.name) <> lower(?))",
                    {"t:true"},
                    nullptr},
        Translation{R"({"rules":[{"field":"genre","op":"contains","value":null}]})",
                    "s.missing = 0 AND (COALESCE(g.name, '') LIKE '%' || ? || '%')",
                    {"t:null"},
                    nullptr},
        Translation{R"({"rules":[{"field":"artist","op":"not_contains","value":" Mixed Case "}]})",
                    "s.missing = 0 AND ((s.artist || ' ' || COALESCE(s.album_artist, '')) NOT LIKE '%' || ? || '%')",
                    {"t: Mixed Case "},
                    nullptr},
        Translation{R"({"rules":[{"field":"path","op":"starts_with","value":"/music"}]})",
                    "s.missing = 0 AND (s.path LIKE ? || '%')",
                    {"t:/music"},
                    nullptr},
        Translation{
            R"({"rules":[{"field":"composer","op":"is","value":[1,"a"]}]})",
            "s.missing = 0 AND (lower(COALESCE((SELECT group_concat(c.name, ', ') FROM song_composers sc\n"
            "                 JOIN composers c ON c.id = sc.composer_id WHERE sc.song_id = s.id), '')) = lower(?))",
            {"t:[1,\"a\"]"},
            nullptr},
        // A value that looks like SQL is only ever a bound value.
        Translation{R"({"rules":[{"field":"title","op":"is","value":"x') OR 1=1 --"}]})",
                    "s.missing = 0 AND (lower(s.title) = lower(?))",
                    {"t:x') OR 1=1 --"},
                    nullptr},
        // Number fields and ops; operands read as floats.
        Translation{R"({"rules":[{"field":"year","op":"gte","value":" 1990 "}]})",
                    "s.missing = 0 AND (s.year >= ?)",
                    {"r:1990."},
                    nullptr},
        Translation{R"({"rules":[{"field":"year","op":"eq","value":"19x0"}]})",
                    "s.missing = 0 AND (s.year = ?)",
                    {"r:0."},
                    nullptr},
        Translation{R"({"rules":[{"field":"favorite","op":"is","value":true}]})",
                    "s.missing = 0 AND (s.favorite = ?)",
                    {"r:1."},
                    nullptr},
        Translation{R"({"rules":[{"field":"favorite","op":"is_not","value":false}]})",
                    "s.missing = 0 AND (s.favorite <> ?)",
                    {"r:0."},
                    nullptr},
        Translation{R"({"rules":[{"field":"rating","op":"neq","value":[3]}]})",
                    "s.missing = 0 AND (s.rating <> ?)",
                    {"r:0."},
                    nullptr},
        Translation{R"({"rules":[{"field":"duration","op":"gt","value":"1e2"}]})",
                    "s.missing = 0 AND (s.duration > ?)",
                    {"r:100."},
                    nullptr},
        Translation{R"({"rules":[{"field":"play_count","op":"lt","value":2.5}]})",
                    "s.missing = 0 AND (s.play_count < ?)",
                    {"r:2.5"},
                    nullptr},
        Translation{R"({"rules":[{"field":"year","op":"lte","value":"+7"}]})",
                    "s.missing = 0 AND (s.year <= ?)",
                    {"r:7."},
                    nullptr},
        // Date fields: days cut toward zero.
        Translation{R"({"rules":[{"field":"date_added","op":"within_days","value":7.9}]})",
                    "s.missing = 0 AND (s.date_added >= ?)",
                    {"i:" + std::to_string(kNow - 7 * 86400)},
                    nullptr},
        Translation{R"({"rules":[{"field":"last_played","op":"within_days","value":-2}]})",
                    "s.missing = 0 AND (s.last_played >= ?)",
                    {"i:" + std::to_string(kNow + 2 * 86400)},
                    nullptr},
        Translation{R"({"rules":[{"field":"last_played","op":"not_within_days","value":"1"}]})",
                    "s.missing = 0 AND ((s.last_played IS NULL OR s.last_played < ?))",
                    {"i:" + std::to_string(kNow - 86400)},
                    nullptr},
        // Non-finite or huge day counts saturate instead of overflowing.
        Translation{R"({"rules":[{"field":"date_added","op":"within_days","value":1e300}]})",
                    "s.missing = 0 AND (s.date_added >= ?)",
                    {"i:" + std::to_string(kNow - std::numeric_limits<int64_t>::max())},
                    nullptr},
        Translation{R"({"rules":[{"field":"date_added","op":"within_days","value":"-inf"}]})",
                    "s.missing = 0 AND (s.date_added >= ?)",
                    {"i:" + std::to_string(std::numeric_limits<int64_t>::max())},
                    nullptr},
        Translation{R"({"rules":[{"field":"date_added","op":"within_days","value":"NaN"}]})",
                    "s.missing = 0 AND (s.date_added >= ?)",
                    {"i:" + std::to_string(kNow)},
                    nullptr},
        // Match: only the exact "any" joins with OR.
        Translation{
            R"({"match":"any","rules":[{"field":"title","op":"is","value":"a"},{"field":"year","op":"eq","value":1}]})",
            "s.missing = 0 AND (lower(s.title) = lower(?) OR s.year = ?)",
            {"t:a", "r:1."},
            nullptr},
        Translation{
            R"({"match":"ANY","rules":[{"field":"title","op":"is","value":"a"},{"field":"year","op":"eq","value":1}]})",
            "s.missing = 0 AND (lower(s.title) = lower(?) AND s.year = ?)",
            {"t:a", "r:1."},
            nullptr},
        // Sorts.
        Translation{R"({"sort":"random"})", "s.missing = 0 AND (1)", {}, "RANDOM()"},
        Translation{R"({"sort":"rating"})", "s.missing = 0 AND (1)", {}, "s.rating DESC, s.play_count DESC"},
        Translation{R"({"sort":"last_played"})", "s.missing = 0 AND (1)", {}, "s.last_played DESC"},
        Translation{
            R"({"sort":"year"})", "s.missing = 0 AND (1)", {}, "s.year DESC, al.name COLLATE NOCASE, s.track_number"},
        Translation{R"({"sort":"title"})", "s.missing = 0 AND (1)", {}, "s.title COLLATE NOCASE"},
        Translation{R"({"sort":"artist"})",
                    "s.missing = 0 AND (1)",
                    {},
                    "s.artist COLLATE NOCASE, al.name COLLATE NOCASE, s.track_number"},
        Translation{R"({"sort":"album"})", "s.missing = 0 AND (1)", {}, kAlbum},
        Translation{R"({"sort":null})", "s.missing = 0 AND (1)", {}, kAlbum},
        Translation{R"({"sort":"s.id; DROP TABLE songs"})", "s.missing = 0 AND (1)", {}, kAlbum}));

// One text for the strict reader, with the verdict expected for it.
struct Reading {
  const char* text;
  bool ok;
  const char* fault;  // a piece of the description when refused
};

class Read : public ::testing::TestWithParam<Reading> {};

// An accepted text only has to be read without an exception. A refused one must throw
// std::invalid_argument, the only type caught here, so any other exception fails the test too.
TEST_P(Read, AcceptsOrDescribesTheFault) {
  const Reading& r = GetParam();
  if (r.ok) {
    EXPECT_NO_THROW(read_smart_rules(r.text)) << r.text;
    return;
  }
  try {
    read_smart_rules(r.text);
    // Reached only when nothing was thrown. The macro records the failure and lets the test go on,
    // so the catch below is not involved.
    ADD_FAILURE() << "accepted: " << r.text;
  } catch (const std::invalid_argument& e) {
    // Looks for a piece of the message rather than the whole, which leaves the wording around it
    // free while still requiring the faulty key or the kind of fault to be named.
    EXPECT_NE(std::string(e.what()).find(r.fault), std::string::npos) << e.what();
  }
}

// The strict reader checks shape, not meaning: an unknown field or op and extra keys pass, but
// `field`, `op` and `value` must all be present, the first two as strings. `limit` must be written
// as an integer that fits 64 signed bits, so 9223372036854775807 passes, one more is refused, and
// 1e2 is refused although it equals 100. Null stands for "not given" in `sort` and `limit`, but
// not in `match` or `rules`. A repeated key is refused rather than letting one of the two win.
INSTANTIATE_TEST_SUITE_P(
    playlists, Read,
    ::testing::Values(Reading{" {} \n", true, ""},
                      Reading{R"({"match":"any","rules":[],"sort":null,"limit":null,"extra":[1,2]})", true, ""},
                      Reading{R"({"limit":-5})", true, ""}, Reading{R"({"limit":9223372036854775807})", true, ""},
                      Reading{R"({"rules":[{"field":"mood","op":"??","value":{"a":1},"other":0}]})", true, ""},
                      Reading{"", false, "parse error"}, Reading{"{} x", false, "parse error"},
                      Reading{"[]", false, "expected an object"}, Reading{R"({"limit":12.5})", false, "limit"},
                      Reading{R"({"limit":1e2})", false, "limit"}, Reading{R"({"limit":"5"})", false, "limit"},
                      Reading{R"({"limit":9223372036854775808})", false, "limit"},
                      Reading{R"({"limit":-9223372036854775809})", false, "limit"},
                      Reading{R"({"match":null})", false, "match"}, Reading{R"({"match":1})", false, "match"},
                      Reading{R"({"rules":null})", false, "rules"}, Reading{R"({"rules":{}})", false, "rules"},
                      Reading{R"({"rules":[1]})", false, "rules[0]"}, Reading{R"({"sort":3})", false, "sort"},
                      Reading{R"({"rules":[{"field":"title","op":"is"}]})", false, "missing key `value`"},
                      Reading{R"({"rules":[{"field":"title","value":1}]})", false, "missing key `op`"},
                      Reading{R"({"rules":[{"field":1,"op":"is","value":1}]})", false, "field"},
                      Reading{R"({"rules":[{"field":"title","op":null,"value":1}]})", false, "op"},
                      Reading{R"({"limit":5,"limit":6})", false, "duplicate key `limit`"},
                      Reading{R"({"rules":[{"field":"title","field":"year","op":"is","value":1}]})", false,
                              "duplicate key `field`"}));

// A million nested arrays would exhaust the stack of a reader that recurses without a bound, so
// the depth must be refused before that happens.
TEST(playlists_smart_rules, RulesNestedTooDeepAreRefused) {
  const std::string deep = test::nested_arrays(1'000'000);
  // The depth is tried as the whole text, under a key that is otherwise ignored, and inside a
  // rule's value. The second case shows that skipped content counts towards the limit as well.
  for (const std::string& text :
       {deep, R"({"extra":)" + deep + "}", R"({"rules":[{"field":"title","op":"is","value":)" + deep + "}]}"}) {
    try {
      read_smart_rules(text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // Compares the whole message, so nothing of the huge input may be repeated in it.
      EXPECT_STREQ(e.what(), "nested deeper than 512 levels");
    }
    // The lenient reader gets the same text and must swallow the refusal, returning a set without
    // rules instead of throwing.
    EXPECT_TRUE(parse_smart_rules(text).rules.empty());
  }
}

// Covers no stored text at all, broken JSON, and valid JSON with a limit the strict reader
// refuses. One bad key discards the whole set, not just that key.
TEST(playlists_smart_rules, UnreadableStoredTextGivesTheDefaultSet) {
  // The optional type is spelled out for each element because the loop deduces a single element
  // type from the braces; bare strings beside an empty optional would not compile.
  for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>("{oops"),
                                                 std::optional<std::string>(R"({"limit":1.5})")}) {
    SmartRules r = parse_smart_rules(text);
    // The default joins with "all"; with no rules, sort or limit set, it translates like "{}" in
    // the table above.
    EXPECT_EQ(r.match, "all");
    EXPECT_TRUE(r.rules.empty());
    EXPECT_FALSE(r.sort);
    EXPECT_FALSE(r.limit);
  }
}

// The strict reader accepts zero and negative limits, so it is effective_limit that turns them
// into "no limit". A caller that used the raw field instead would pass 0 or -5 on to its query.
TEST(playlists_smart_rules, LimitAboveZeroOnlyApplies) {
  EXPECT_EQ(effective_limit(read_smart_rules(R"({"limit":3})")), 3);
  EXPECT_FALSE(effective_limit(read_smart_rules(R"({"limit":0})")));
  EXPECT_FALSE(effective_limit(read_smart_rules(R"({"limit":-5})")));
}

}  // namespace
