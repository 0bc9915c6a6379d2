// Text written by JsonWriter is byte for byte what dump_json writes for the same
// values: strings of every kind (escapes, invalid UTF-8), numbers of every kind,
// nesting, and answers carried as text through the command layer.
#include "lib/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "lib/commands.hpp"
#include "lib/json.hpp"

namespace orvanta {
namespace {

std::string written(std::string_view s) {
  JsonWriter w;
  w.value(s);
  return w.take();
}

std::string written(double d) {
  JsonWriter w;
  w.value(d);
  return w.take();
}

const char* const kStrings[] = {
    "",
    "plain",
    "quote \" backslash \\ slash /",
    "\b\f\n\r\t",
    "\x01\x1f\x7f",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
    // Ill-formed: a lone continuation, a cut sequence, overlongs, surrogates,
    // beyond U+10FFFF, a sequence cut at the end.
    "a\x80z",
    "\xC3(",
    "\xC0\xAF \xE0\x80\xAF",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80 \xF5\x80",
    "\xFF\xFE",
    "end \xE2\x82",
    "\xF0\x9F\x98",
};

TEST(json_text, StringsAsTheSerializerWritesThem) {
  for (const char* s : kStrings) {
    SCOPED_TRACE(s);
    EXPECT_EQ(written(s), dump_json(Json(std::string(s))));
  }
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(written(with_nul), dump_json(Json(with_nul)));
}

TEST(json_text, RandomBytesAsTheSerializerWritesThem) {
  std::mt19937 rng(20);
  // Bytes drawn mostly from the interesting ranges: ASCII, controls, leads and continuations.
  const unsigned char pool[] = {'a',  '"',  '\\', 0x00, 0x0a, 0x1f, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0,
                                0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 9, '\0');
    for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
    ASSERT_EQ(written(s), dump_json(Json(s))) << i;
  }
  // Longer runs of plain text (read eight bytes at a time) with the odd byte
  // of the pool at any place among them.
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 40, '\0');
    for (char& c : s) c = static_cast<char>(rng() % 6 ? 0x20 + rng() % 0x5f : pool[rng() % sizeof pool]);
    ASSERT_EQ(written(s), dump_json(Json(s))) << i;
  }
}

TEST(json_text, NumbersAsTheSerializerWritesThem) {
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            1e-7,
                            123456789012345678.0,
                            1e21,
                            1e300,
                            5e-324,
                            2.5e-5,
                            3.14159,
                            1e15,
                            1e16,
                            std::numeric_limits<double>::max()};
  for (double d : doubles) EXPECT_EQ(written(d), dump_json(Json(d))) << d;
  for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(written(d), "null");
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(written(d), dump_json(Json(d))) << bits;
  }
  for (int64_t n : {int64_t{0}, int64_t{-1}, int64_t{42}, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()}) {
    JsonWriter w;
    w.value(n);
    EXPECT_EQ(w.take(), dump_json(Json(n)));
  }
}

TEST(json_text, NestingAsTheSerializerWritesIt) {
  Json tree = Json::object();
  tree["a"] = Json::array({1, "x", nullptr, true, Json::object(), Json::array()});
  tree["b\n"] = Json::object({{"c", false}, {"d", 2.5}});
  tree["e"] = Json::array();

  JsonWriter w;
  w.begin_object();
  w.key("a").begin_array();
  w.value(int64_t{1}).value("x").null().value(true).begin_object().end_object().begin_array().end_array();
  w.end_array();
  w.key("b\n").value(Json::object({{"c", false}, {"d", 2.5}}));
  w.key("e").begin_array().end_array();
  w.end_object();
  EXPECT_EQ(w.take(), dump_json(tree));
}

TEST(json_text, AnswersCarriedAsTextReachThePageAsWritten) {
  commands::Registry r;
  r.add("as_text", [](commands::Call&) { return commands::Answer::text(R"({"a":[1,2]})"); });
  r.add("as_tree", [](commands::Call&) -> Json { return Json::object({{"a", Json::array({1, 2})}}); });
  Json args = Json::object();
  for (const char* name : {"as_text", "as_tree"}) {
    commands::Call c{name, &args, "main", nullptr};
    auto out = commands::run_command(*r.find(name), c);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.dump(), R"({"a":[1,2]})") << name;
    EXPECT_EQ(out.json(), Json::object({{"a", Json::array({1, 2})}})) << name;
  }
}

}  // namespace
}  // namespace orvanta
