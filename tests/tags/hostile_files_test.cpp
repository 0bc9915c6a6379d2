// Damaged and crafted audio files: reading their tags gives a value or a clear
// error, and a tag write either lands or ends with "Can't write tags: …" leaving
// the file as it was, never growing it without bound nor leaving copies behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "lib/app_error.hpp"
#include "scanner/file_reader.hpp"
#include "support/test_support.hpp"
#include "tags/capped_stream.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const fs::path kFixtures = fs::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio";

// The position of an MP4 box's header, found by its type (the first match).
size_t box_at(const std::string& bytes, const char* type) {
  size_t at = bytes.find(type);
  return at == std::string::npos || at < 4 ? std::string::npos : at - 4;
}

// The chunk offset table given a 64-bit size whose low half also serves as its
// entry count: the tag writer would walk two billion entries past the end.
std::string huge_chunk_table(std::string b) {
  size_t at = box_at(b, "stco");
  if (at == std::string::npos) return b;
  std::memcpy(&b[at], "\0\0\0\1", 4);
  std::memset(&b[at + 8], 0x7f, 8);
  return b;
}

struct Recipe {
  const char* name;
  std::function<std::string(std::string)> apply;
};

const Recipe kRecipes[] = {
    {"empty", [](std::string) { return std::string(); }},
    {"first 16 bytes", [](std::string b) { return b.substr(0, 16); }},
    {"cut in half", [](std::string b) { return b.substr(0, b.size() / 2); }},
    {"header zeroed",
     [](std::string b) { return b.replace(0, std::min<size_t>(64, b.size()), std::min<size_t>(64, b.size()), '\0'); }},
    {"tail of 0xff",
     [](std::string b) { return b.replace(b.size() / 3, b.size() - b.size() / 3, b.size() - b.size() / 3, '\xff'); }},
    {"every 97th byte flipped",
     [](std::string b) {
       for (size_t i = 7; i < b.size(); i += 97) b[i] = static_cast<char>(~b[i]);
       return b;
     }},
    {"sizes of 0x7f7f7f7f in the header",
     [](std::string b) {
       for (size_t i = 0; i + 4 <= std::min<size_t>(b.size(), 48); i += 12) std::memset(&b[i], 0x7f, 4);
       return b;
     }},
    {"header repeated at the end", [](std::string b) { return b + b.substr(0, std::min<size_t>(b.size(), 4096)); }},
    {"huge chunk table", huge_chunk_table},
};

const char* const kFixtureNames[] = {"tone.mp3",   "cover.mp3",     "tone.m4a",  "cover.m4a", "tone.ogg",
                                     "cover.flac", "untagged.flac", "tone.aiff", "tone.wav",  "tone.aac"};

std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".orvanta-", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

TEST(tags_hostile, EveryRecipeOnEveryFormatReadsAndWritesSafely) {
  TempDir dir;
  scanner::ArtworkContext art(dir / "artwork");
  for (const char* fixture : kFixtureNames) {
    std::string original = test::read_file(kFixtures / fixture);
    for (const Recipe& r : kRecipes) {
      SCOPED_TRACE(std::string(fixture) + ": " + r.name);
      std::string damaged = r.apply(original);
      fs::path sub = dir / (std::string(fixture) + "-" + std::to_string(&r - kRecipes));
      fs::create_directories(sub);
      fs::path file = sub / fixture;
      test::write_file(file, damaged);

      try {
        read_file_tags(file.string());
      } catch (const AppError& e) {
        EXPECT_EQ(e.text().rfind("Can't read tags: ", 0), 0u) << e.text();
      }
      scanner::read_audio_file(file, sub, art);  // never fails

      TagPatch patch;
      patch.title = "Hostile";
      try {
        write_file_tags(file.string(), patch);
        EXPECT_LE(fs::file_size(file), damaged.size() + (8u << 20));
      } catch (const AppError& e) {
        EXPECT_EQ(test::read_file(file), damaged) << e.text();
      }
      EXPECT_TRUE(leftovers(sub).empty());
    }
  }
}

TEST(tags_hostile, AHugeChunkTableEndsTheWriteAndLeavesTheFile) {
  TempDir dir;
  std::string crafted = huge_chunk_table(test::read_file(kFixtures / "tone.m4a"));
  ASSERT_NE(crafted, test::read_file(kFixtures / "tone.m4a"));
  fs::path file = dir / "crafted.m4a";
  test::write_file(file, crafted);
  TagPatch patch;
  patch.title = "A longer title than the fixture's, so the tag grows and offsets move";
  try {
    write_file_tags(file.string(), patch);
    FAIL() << "the write went through";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text().rfind("Can't write tags: ", 0), 0u) << e.text();
  }
  EXPECT_EQ(test::read_file(file), crafted);
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(tags_hostile, TheCappedStreamRefusesToGrowAFilePastItsCap) {
  TempDir dir;
  fs::path file = dir / "f.bin";
  test::write_file(file, std::string(100, 'a'));
  CappedFileStream s(file.string(), 120);
  s.seek(100);
  s.writeBlock(TagLib::ByteVector(20, 'b'));  // exactly at the cap
  EXPECT_THROW(s.writeBlock(TagLib::ByteVector(1, 'c')), AppError);
  EXPECT_THROW(s.insert(TagLib::ByteVector(10, 'd'), 0, 0), AppError);
  s.insert(TagLib::ByteVector(10, 'e'), 0, 10);  // replaces as much as it adds
  EXPECT_THROW(s.truncate(121), AppError);
  s.truncate(50);
  EXPECT_EQ(s.length(), 50);
}

}  // namespace
}  // namespace orvanta::tags
