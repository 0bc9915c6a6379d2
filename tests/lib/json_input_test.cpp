// JSON from outside the process: refused past the nesting limit before a value
// is built (a million levels would overflow the stack of any recursive walk),
// with the reader's reasons short and without their tag.
#include "lib/json_input.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/settings.hpp"
#include "lib/text.hpp"
#include "support/test_support.hpp"

namespace orvanta {
namespace {

std::string deep_objects(size_t levels) {
  std::string s;
  for (size_t i = 0; i < levels; ++i) s += R"({"a":)";
  s += "1";
  return s + std::string(levels, '}');
}

TEST(lib_json_input, NestingIsMeasuredOutsideStrings) {
  const size_t limit = kJsonNestingLimit;
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {test::nested_arrays(limit), true},
      {test::nested_arrays(limit + 1), false},
      {deep_objects(limit), true},
      {deep_objects(limit + 1), false},
      {test::nested_arrays(1'000'000), false},
      {"[" + std::string(limit + 1, '['), false},                        // never closed
      {"[\"" + std::string(2'000'000, '[') + "\"]", true},               // brackets inside a string
      {R"(["\"[[[\\", )" + test::nested_arrays(limit - 1) + "]", true},  // escaped quotes and backslashes
      {R"(["\\")" + std::string(limit, '[') + "]", false},               // the string ends at the quote
      {"\"" + std::string(limit + 1, '['), true},                        // an unclosed string
      {R"(["\\\")" + std::string(limit + 1, '[') + "\"]", true},         // three backslashes: still inside
      {std::string(limit, '[') + std::string(limit, ']') + std::string(limit, '['), true},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(nests_within(c.text, limit), c.within) << c.text.substr(0, 40);
}

TEST(lib_json_input, ParseRefusesDeepTextsAndTrimsTheReadersReason) {
  EXPECT_EQ(parse_outside_json(test::nested_arrays(kJsonNestingLimit)).dump().size(), 2 * kJsonNestingLimit);
  for (const std::string& deep : {test::nested_arrays(1'000'000), deep_objects(1'000'000),
                                  R"({"ok":1,"v":)" + test::nested_arrays(1'000'000) + "}"}) {
    try {
      parse_outside_json(deep);
      ADD_FAILURE() << "parsed";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "nested deeper than 512 levels");
    }
    EXPECT_EQ(read_outside_json(deep), std::nullopt);
  }
  try {
    parse_outside_json("[1,]");
    ADD_FAILURE() << "parsed";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("parse error at line 1, column 4: syntax error", 0), 0u) << e.what();
  }
  // An unclosed string of 9 million characters: the reason quotes a little of it.
  try {
    parse_outside_json("\"" + std::string(9'000'000, 'x'));
    ADD_FAILURE() << "parsed";
  } catch (const std::invalid_argument& e) {
    EXPECT_LE(text::count_code_points(e.what()), 200u) << e.what();
  }
  // The reason for a key given twice is the caller's, in any object at any depth;
  // one key in two sibling objects is no duplicate.
  auto twice = [](const std::string& key) { return "twice: " + key; };
  struct Unique {
    const char* text;
    const char* refused;  // nullptr: read
  } unique_cases[] = {
      {R"({"a":1,"a":2})", "twice: a"},
      {R"([{"a":1},{"b":[{"c":1,"d":{"e":1,"e":1}}]}])", "twice: e"},
      {R"([{"a":1},{"a":1},{"a":{"a":1}}])", nullptr},
      {R"({"a":{},"b":{},"a":[]})", "twice: a"},
      {R"({"":1,"":2})", "twice: "},
  };
  for (const Unique& u : unique_cases) {
    try {
      Json j = parse_outside_json_unique(u.text, twice);
      EXPECT_EQ(u.refused, nullptr) << u.text;
      EXPECT_EQ(j, Json::parse(u.text)) << u.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), u.refused ? u.refused : "read") << u.text;
    }
  }
  EXPECT_EQ(read_outside_json("not json"), std::nullopt);
  EXPECT_EQ(read_outside_json(R"({"a":[1]})"), Json::parse(R"({"a":[1]})"));
}

// nlohmann's reason without its "[json.exception...] " tag.
std::string untagged(const char* what) {
  std::string s = what;
  return s.substr(s.find("] ") + 2);
}

// Values come out as nlohmann's own reader builds them: keys in their order, a
// key given twice in its first place with its last value; its reasons as well.
TEST(lib_json_input, ValuesAndReasonsAreTheReaders) {
  std::string wide = "{";
  for (int i = 0; i < 3000; ++i) wide += "\"k" + std::to_string(i % 2000) + "\":[" + std::to_string(i) + ",{}],";
  wide.back() = '}';
  const std::string texts[] = {
      "null", " true ", "-0", "18446744073709551615", "-9223372036854775808", "1.5e300", R"("a\u00e9\"\\")", "[]", "{}",
      R"([[],{},[{}],{"a":[]},[[{}]]])", R"({"b":1,"a":{"y":[1,{"z":null}],"x":"s"},"c":[true,false]})",
      R"({"k":1,"j":2,"k":3})", R"({"k":{"a":1},"k":[2]})", R"([{"k":1,"k":{"k":2,"k":3}},{"k":4}])", wide,
      // not JSON
      "", "[1,]", R"({"a" 1})", "[1] x", "1e999", R"({"a":1)", R"("\x")", "[\"\x01\"]", "[{}", "{\"a\":1}}"};
  for (const std::string& t : texts) {
    std::string expected, got;
    bool json = true;
    try {
      expected = Json::parse(t).dump();
    } catch (const Json::exception& e) {
      expected = untagged(e.what());
      json = false;
    }
    try {
      got = parse_outside_json(t).dump();
    } catch (const std::invalid_argument& e) {
      got = e.what();
    }
    EXPECT_EQ(got, expected) << t.substr(0, 60);
    std::optional<Json> read = read_outside_json(t);
    EXPECT_EQ(read ? read->dump() : "none", json ? expected : "none") << t.substr(0, 60);
  }
}

TEST(lib_json_input, StoredSettingsNestedTooDeepAreIgnored) {
  EXPECT_EQ(parse_string_array(test::nested_arrays(1'000'000)), std::nullopt);
  EXPECT_EQ(parse_string_array(R"(["/a","/b"])"), (std::vector<std::string>{"/a", "/b"}));
}

}  // namespace
}  // namespace orvanta
