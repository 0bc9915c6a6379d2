// Lyrics: sidecar variants in order, blank sidecars passed over, invalid UTF-8
// replaced, byte order marks removed, FIFOs and huge files never read.
#include "tags/lyrics.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_support.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

const fs::path kFixtures = fs::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio";

TEST(tags_lyrics, SidecarNamesReplaceTheExtension) {
  EXPECT_EQ(sidecar_paths("/m/Summer.mp3"),
            (std::vector<std::string>{"/m/Summer.lrc", "/m/Summer.LRC", "/m/Summer.Lrc"}));
  EXPECT_EQ(sidecar_paths("/m/.hidden")[0], "/m/.hidden.lrc");
  EXPECT_EQ(sidecar_paths("/m.d/noext")[0], "/m.d/noext.lrc");
  EXPECT_EQ(sidecar_paths("/m/a.b.flac")[0], "/m/a.b.lrc");
}

TEST(tags_lyrics, SidecarsBeforeTheTagAndBlankOnesPassedOver) {
  TempDir dir;
  fs::copy_file(kFixtures / "tone.mp3", dir / "song.mp3");
  const std::string audio = (dir / "song.mp3").string();
  EXPECT_FALSE(find_lyrics(audio).has_value());

  TagPatch p;
  p.lyrics = "from the tag";
  write_file_tags(audio, p);
  auto tag = find_lyrics(audio);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->source, "tag");
  EXPECT_EQ(tag->text, "from the tag");

  write_file(dir / "song.lrc", "\xEF\xBB\xBF\xEF\xBB\xBF \n\t ");  // only marks and spaces
  write_file(dir / "song.LRC", "\xEF\xBB\xBF\n[00:01.00]caf\xE9\n\n");
  auto lrc = find_lyrics(audio);
  ASSERT_TRUE(lrc);
  EXPECT_EQ(lrc->source, "lrc");
  EXPECT_EQ(lrc->text, "\n[00:01.00]caf\xEF\xBF\xBD\n\n");
  EXPECT_EQ(lyrics_json(lrc), Json({{"source", "lrc"}, {"text", lrc->text}}));

  // The audio file gone: a sidecar left behind still answers, and without one, null.
  fs::remove(audio);
  EXPECT_TRUE(find_lyrics(audio).has_value());
  fs::remove(dir / "song.LRC");
  EXPECT_FALSE(find_lyrics(audio).has_value());
}

TEST(tags_lyrics, FifoAndOversizedSidecarsAreNeverRead) {
  TempDir dir;
  fs::copy_file(kFixtures / "tone.ogg", dir / "song.ogg");
  ASSERT_EQ(::mkfifo((dir / "song.lrc").c_str(), 0600), 0);  // no writer: a blocking read would hang
  write_file(dir / "song.LRC", std::string(kMaxSidecarBytes + 1, 'a'));
  fs::create_directory(dir / "song.Lrc");
  EXPECT_FALSE(read_sidecar((dir / "song.lrc").string()).has_value());
  EXPECT_FALSE(read_sidecar((dir / "song.LRC").string()).has_value());
  EXPECT_FALSE(read_sidecar((dir / "song.Lrc").string()).has_value());
  EXPECT_FALSE(find_lyrics((dir / "song.ogg").string()).has_value());
}

}  // namespace
}  // namespace orvanta::tags
