// Names cut to a file name's 255 bytes, between code points.
#include "lib/file_name_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

std::string times(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(NameWithin, Table) {
  const std::string cjk = "\xe9\x9f\xb3";        // U+97F3, 3 bytes
  const std::string accent = "\xc3\xa9";         // U+00E9, 2 bytes
  const std::string emoji = "\xf0\x9f\x8e\xb5";  // U+1F3B5, 4 bytes
  struct Case {
    std::string name;
    size_t reserved;
    std::string out;
  } cases[] = {
      {"short", 0, "short"},
      {"short", 250, "short"},
      {"short", 251, "shor"},
      {"short", 255, ""},
      {"short", 300, ""},
      {times("a", 255), 0, times("a", 255)},
      {times("a", 256), 0, times("a", 255)},
      {times("a", 300), 9, times("a", 246)},
      // 100 three-byte characters: 85 fit in 255 bytes, 82 leave room for ".partial" and a dot.
      {times(cjk, 100), 0, times(cjk, 85)},
      {times(cjk, 100), 9, times(cjk, 82)},
      {times(accent, 130), 0, times(accent, 127)},  // 254 bytes: the 128th would split
      {times(accent, 130), 1, times(accent, 127)},
      {times(emoji, 70), 0, times(emoji, 63)},  // 252 bytes
      {"a" + times(emoji, 70), 0, "a" + times(emoji, 63)},
      // Ill-formed bytes are units of their own and are kept as they are.
      {times("\xff", 300), 0, times("\xff", 255)},
      {times("a", 253) + "\xe9\x9f", 0, times("a", 253) + "\xe9\x9f"},  // a cut sequence fits whole
      {times("a", 253) + "\xe9\x9f\xb3", 0, times("a", 253)},
  };
  for (const auto& c : cases) {
    std::string_view out = name_within(c.name, c.reserved);
    EXPECT_EQ(out, c.out) << c.name.size() << " bytes, " << c.reserved << " reserved";
    EXPECT_LE(out.size() + std::min<size_t>(c.reserved, kMaxFileNameBytes), kMaxFileNameBytes);
  }
}

}  // namespace
}  // namespace orvanta
