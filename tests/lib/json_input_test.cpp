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
  // A callback's own exception passes through unchanged.
  auto refuse_keys = [](int, Json::parse_event_t ev, Json&) {
    if (ev == Json::parse_event_t::key) throw std::runtime_error("no keys");
    return true;
  };
  EXPECT_THROW(parse_outside_json(R"({"a":1})", refuse_keys), std::runtime_error);
  EXPECT_EQ(read_outside_json("not json"), std::nullopt);
  EXPECT_EQ(read_outside_json(R"({"a":[1]})"), Json::parse(R"({"a":[1]})"));
}

TEST(lib_json_input, StoredSettingsNestedTooDeepAreIgnored) {
  EXPECT_EQ(parse_string_array(test::nested_arrays(1'000'000)), std::nullopt);
  EXPECT_EQ(parse_string_array(R"(["/a","/b"])"), (std::vector<std::string>{"/a", "/b"}));
}

}  // namespace
}  // namespace orvanta
