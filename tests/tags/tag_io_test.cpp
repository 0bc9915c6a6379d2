// Reading and writing tags in copies of the fixture files: the values land where
// they should, saving twice does not grow the file, and a failed save leaves the
// original byte-identical.
#include "tags/tag_io.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "lib/app_error.hpp"
#include "loudness/replaygain.hpp"
#include "support/test_support.hpp"
#include "tags/safe_replace.hpp"

namespace orvanta::tags {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Works on copies of the audio fixtures in temporary folders. write_file_tags applies a TagPatch,
// read_file_tags gives back the fields and the cover, and where the place of a value matters
// TagLib opens the file directly to look at the tag or frame. Failures are compared by the text of
// the AppError. One test plugs a fault into the replacing step and has to take it out again, since
// the hook stays set after the call that met it.
const fs::path kFixtures = fs::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio";

std::string copy_fixture(const TempDir& dir, const std::string& name) {
  fs::copy_file(kFixtures / name, dir / name);
  return (dir / name).string();
}

// Returns the text of the AppError that f throws, or an empty string if it throws nothing, so a
// failure that didn't happen shows as a mismatch with the expected message. Other exceptions pass
// through and fail the test.
std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.text();
  }
  return "";
}

TEST(tags_read, ReadsEveryFixtureFormat) {
  for (const char* name : {"tone.mp3", "cover.mp3", "tone.m4a", "cover.m4a", "tone.ogg", "cover.flac", "tone.aiff",
                           "tone.wav", "tone.aac"}) {
    SCOPED_TRACE(name);
    FileTags t = read_file_tags((kFixtures / name).string());
    EXPECT_TRUE(t.fields.title.has_value());
    EXPECT_EQ(t.fields.artist, "Fixture Artist");
    EXPECT_EQ(t.fields.album, "Fixture Album");
    EXPECT_EQ(t.fields.year, 2021);
    EXPECT_EQ(t.fields.track, 3);
  }
  FileTags cover = read_file_tags((kFixtures / "cover.flac").string());
  EXPECT_TRUE(cover.fields.has_artwork);
  ASSERT_TRUE(cover.cover.has_value());
  EXPECT_EQ(cover.cover->at(0), 0x89);  // the PNG
  FileTags none = read_file_tags((kFixtures / "untagged.flac").string());
  // A file without tags is not an error: it reads as default fields.
  EXPECT_EQ(none.fields, TagFields{});
}

TEST(tags_read, UnreadableFilesFailWithTheReadMessage) {
  TempDir dir;
  test::write_file(dir / "junk.mp3", "not audio at all");
  EXPECT_EQ(message_of([&] { read_file_tags((dir / "missing.mp3").string()); }).rfind("Can't read tags: ", 0), 0u);
  EXPECT_EQ(message_of([&] { read_file_tags(dir.path().string()); }).rfind("Can't read tags: ", 0), 0u);
}

TEST(tags_read, ReadsOpenFilesReadOnly) {
  // A read-write open closes with IN_CLOSE_WRITE, which wakes the folder watcher.
  TempDir dir;
  std::string path = copy_fixture(dir, "cover.mp3");
  // Non-blocking, so the read below returns -1 at once when no event is queued instead of waiting
  // for one.
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The watch is added after the fixture was copied, so the events of that copy aren't counted.
  ASSERT_GE(inotify_add_watch(fd, dir.path().c_str(), IN_CLOSE_WRITE | IN_MODIFY), 0);
  EXPECT_TRUE(read_file_tags(path).cover.has_value());
  // The loudness code reads tags from the same file and is held to the same rule.
  loudness::replaygain_from_tags(path);
  char buf[4096];
  EXPECT_LT(read(fd, buf, sizeof buf), 0);  // nothing to read
  close(fd);
}

TEST(tags_write, WritesReopensAndChangesOnlyThePatchedItems) {
  for (const char* name : {"tone.mp3", "tone.m4a", "tone.ogg", "cover.flac", "tone.aiff", "tone.aac", "tone.wav"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string path = copy_fixture(dir, name);
    FileTags before = read_file_tags(path);
    TagPatch p;
    // The title's outer spaces are to be trimmed while the one inside stays, "+7" is to be read as
    // 7, and a composer made of spaces must come back as no value.
    p.title = "  Ünïcode Tïtle 日本  ";
    p.year = "2024";
    p.track = "+7";
    p.composer = "  ";
    write_file_tags(path, p);
    FileTags after = read_file_tags(path);
    EXPECT_EQ(after.fields.title, "Ünïcode Tïtle 日本");
    EXPECT_EQ(after.fields.year, 2024);
    EXPECT_EQ(after.fields.track, 7);
    EXPECT_EQ(after.fields.composer, std::nullopt);
    // Fields left unset in the patch mean "keep", so these have to match what was read before the
    // write.
    EXPECT_EQ(after.fields.artist, before.fields.artist);
    EXPECT_EQ(after.fields.album, before.fields.album);
    EXPECT_EQ(after.fields.has_artwork, before.fields.has_artwork);
  }
}

TEST(tags_write, SamePatchTwiceDoesNotGrowTheFile) {
  for (const char* name :
       {"tone.mp3", "cover.mp3", "tone.m4a", "tone.ogg", "cover.flac", "tone.aiff", "tone.wav", "tone.aac"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string path = copy_fixture(dir, name);
    TagPatch p;
    p.title = "A rather longer title than before, to make the tag grow";
    p.lyrics = "la la la\nla";
    p.artwork_path = (kFixtures / "cover.png").string();
    write_file_tags(path, p);
    // The first write may enlarge the file. The second brings the same values, so a picture or
    // lyrics added next to the old ones instead of replacing them would show as a larger size.
    auto first = fs::file_size(path);
    write_file_tags(path, p);
    EXPECT_EQ(fs::file_size(path), first);
  }
}

TEST(tags_write, Mp3KeepsItsId3v2VersionAndGainsNoId3v1) {
  TempDir dir;
  std::string v3 = copy_fixture(dir, "cover.mp3");
  TagPatch p;
  p.title = "Ünïcode 日本";
  p.lyrics = "ümlaut";
  write_file_tags(v3, p);
  EXPECT_EQ(read_file_tags(v3).fields.title, "Ünïcode 日本");  // ID3v2.3 has no UTF-8: UTF-16 is written
  EXPECT_EQ(read_file_tags(v3).fields.lyrics, "ümlaut");
  // The false tells TagLib not to read the audio properties; only the tags matter here.
  TagLib::MPEG::File f(v3.c_str(), false);
  ASSERT_TRUE(f.hasID3v2Tag());
  EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), 3u);
  EXPECT_FALSE(f.hasID3v1Tag());
  EXPECT_TRUE(read_file_tags(v3).fields.has_artwork);
}

TEST(tags_write, WavKeepsItsInfoChunk) {
  TempDir dir;
  std::string path = copy_fixture(dir, "tone.wav");
  TagPatch p;
  p.title = "New";
  write_file_tags(path, p);
  TagLib::RIFF::WAV::File f(path.c_str(), false);
  EXPECT_TRUE(f.hasID3v2Tag());
  ASSERT_TRUE(f.hasInfoTag());
  // The patch went to the ID3v2 tag alone: INFO keeps the fixture's title, so from here on the two
  // tags differ.
  EXPECT_EQ(f.InfoTag()->title().to8Bit(true), "WAV Tone");
  // The new ID3v2 tag, now the one that is read, started from the INFO values.
  FileTags t = read_file_tags(path);
  EXPECT_EQ(t.fields.title, "New");
  EXPECT_EQ(t.fields.artist, "Fixture Artist");
  EXPECT_EQ(t.fields.year, 2021);
}

TEST(tags_write, Id3v1OnlyMp3KeepsItsValuesInTheNewId3v2Tag) {
  TempDir dir;
  std::string path = copy_fixture(dir, "tone.mp3");
  {
    // The inner block closes this TagLib file before write_file_tags works on the same path.
    TagLib::MPEG::File f(path.c_str(), false);
    f.strip(TagLib::MPEG::File::ID3v2);
    auto* v1 = f.ID3v1Tag(true);
    v1->setArtist("Old Artist");
    v1->setTitle("Old Title");
    v1->setYear(1987);
    // Saves ID3v1 only and strips nothing more, so the file is left with an ID3v1 tag and no ID3v2
    // tag.
    f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone);
  }
  TagPatch p;
  p.title = "New Title";
  write_file_tags(path, p);
  FileTags t = read_file_tags(path);
  EXPECT_EQ(t.fields.title, "New Title");
  EXPECT_EQ(t.fields.artist, "Old Artist");
  EXPECT_EQ(t.fields.year, 1987);
  TagLib::MPEG::File f(path.c_str(), false);
  EXPECT_TRUE(f.hasID3v2Tag());
  EXPECT_TRUE(f.hasID3v1Tag());  // left as it was
}

TEST(tags_write, LyricsGoToEachFormatsField) {
  TempDir dir;
  TagPatch p;
  p.lyrics = "  spaced lyrics  ";
  std::string mp3 = copy_fixture(dir, "tone.mp3"), m4a = copy_fixture(dir, "tone.m4a"),
              flac = copy_fixture(dir, "cover.flac");
  {
    TagLib::FLAC::File f(flac.c_str(), false);
    // Plants lyrics under the second name a FLAC file may use. The write has to remove this field
    // when it adds UNSYNCEDLYRICS, or the old text would remain beside the new.
    f.xiphComment(true)->addField("LYRICS", "old");
    f.save();
  }
  for (const auto& path : {mp3, m4a, flac}) write_file_tags(path, p);
  for (const auto& path : {mp3, m4a, flac}) EXPECT_EQ(read_file_tags(path).fields.lyrics, "spaced lyrics") << path;
  TagLib::MPEG::File m(mp3.c_str(), false);
  EXPECT_FALSE(m.ID3v2Tag()->frameListMap()["USLT"].isEmpty());
  TagLib::MP4::File a(m4a.c_str(), false);
  // The file holds the text with its spaces, so the trimmed value seen above comes from the
  // reading side. \251 is octal for the byte 0xA9 that begins this item's name.
  EXPECT_EQ(a.tag()->item("\251lyr").toStringList().front().to8Bit(true), "  spaced lyrics  ");
  TagLib::FLAC::File fl(flac.c_str(), false);
  EXPECT_TRUE(fl.xiphComment()->contains("UNSYNCEDLYRICS"));
  EXPECT_FALSE(fl.xiphComment()->contains("LYRICS"));
  // Blank lyrics in a patch remove the field, unlike lyrics left unset.
  p.lyrics = " ";
  write_file_tags(flac, p);
  EXPECT_EQ(read_file_tags(flac).fields.lyrics, std::nullopt);
}

TEST(tags_write, BadNumbersAndImagesFailAndLeaveTheFileAlone) {
  TempDir dir;
  std::string path = copy_fixture(dir, "tone.mp3");
  const std::string original = test::read_file(path);
  // The name says PNG but the bytes don't, so an image can't be accepted by its extension.
  test::write_file(dir / "fake.png", "RIFF....WEBPVP8 ");
  // Four signature bytes and then kMaxArtworkBytes more, which puts the file 4 bytes over that
  // size.
  test::write_file(dir / "big.png", std::string("\x89PNG", 4) + std::string(kMaxArtworkBytes, 'x'));
  ::mkfifo((dir / "fifo.png").c_str(), 0600);
  struct Bad {
    TagPatch patch;
    std::string message_prefix;
  };
  std::vector<Bad> bad;
  // The message quotes the value after trimming: " 20x4 " is shown as "20x4".
  bad.push_back({{.year = " 20x4 "}, "\"20x4\" isn't a number"});
  bad.push_back({{.track = "3/12"}, "\"3/12\" isn't a number"});
  bad.push_back({{.disc = "-1"}, "\"-1\" isn't a number"});
  // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
  bad.push_back({{.track = "4294967296"}, "\"4294967296\" isn't a number"});
  bad.push_back({{.artwork_path = (dir / "none.png").string()}, "Can't read the image: "});
  bad.push_back({{.artwork_path = (dir / "fake.png").string()}, "Can't read the image: "});
  bad.push_back({{.artwork_path = (dir / "big.png").string()}, "Can't read the image: "});
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test here.
  bad.push_back({{.artwork_path = (dir / "fifo.png").string()}, "Can't read the image: "});
  bad.push_back({{.artwork_path = dir.path().string()}, "Can't read the image: "});
  for (auto& b : bad) {
    // A valid title goes along with each bad value. If the good part were written on its own, the
    // comparison at the end would notice.
    b.patch.title = "Changed";
    std::string msg = message_of([&] { write_file_tags(path, b.patch); });
    EXPECT_EQ(msg.rfind(b.message_prefix, 0), 0u) << msg;
  }
  EXPECT_EQ(test::read_file(path), original);
}

TEST(tags_write, ClearArtworkWinsOverAPathAndCoversGetTheirType) {
  TempDir dir;
  std::string path = copy_fixture(dir, "tone.mp3");
  TagPatch set;
  set.artwork_path = (kFixtures / "cover.png").string();
  write_file_tags(path, set);
  FileTags t = read_file_tags(path);
  ASSERT_TRUE(t.cover.has_value());
  EXPECT_EQ(std::string(t.cover->begin(), t.cover->end()), test::read_file(kFixtures / "cover.png"));
  {
    TagLib::MPEG::File f(path.c_str(), false);
    // The cast gives null if the frame isn't a picture frame, and the assertion then ends the test
    // before it is used.
    auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f.ID3v2Tag()->frameListMap()["APIC"].front());
    ASSERT_NE(apic, nullptr);
    EXPECT_EQ(apic->mimeType().to8Bit(), "image/png");
    EXPECT_EQ(apic->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  }

  TagPatch clear;
  clear.clear_artwork = true;
  // No file exists at this path, so the write would fail with an image error if the path were
  // looked at in spite of clear_artwork.
  clear.artwork_path = "/nonexistent.png";
  write_file_tags(path, clear);
  EXPECT_FALSE(read_file_tags(path).fields.has_artwork);
}

TEST(tags_write, FailedSaveLeavesTheOriginalByteIdenticalAndNoLeftovers) {
  TempDir dir;
  std::string path = copy_fixture(dir, "cover.flac");
  ::chmod(path.c_str(), 0640);
  const std::string original = test::read_file(path);
  // The hook is given the path of the working copy, not of the original. What it throws has to
  // appear after "Can't write tags: " in the final message.
  set_replace_fault_for_tests([](const std::string& copy) {
    fs::resize_file(copy, fs::file_size(copy) / 2);  // a save that died halfway
    throw std::runtime_error("disk full");
  });
  TagPatch p;
  p.title = "Never written";
  std::string msg = message_of([&] { write_file_tags(path, p); });
  // Taken out before the assertions and the second write; left in place, it would make that save
  // fail too.
  set_replace_fault_for_tests(nullptr);
  EXPECT_EQ(msg, "Can't write tags: disk full");
  EXPECT_EQ(test::read_file(path), original);
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The original is the only entry left, so the halved copy was removed.
  EXPECT_EQ(entries, 1u);

  // A successful save keeps the permissions.
  write_file_tags(path, p);
  // 0640 means read and write for the owner and read for the group. The copy that takes the file's
  // place has to be given this mode, or an edit would change who can open the song.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(tags_write, SymlinkedFilesAreWrittenThroughTheLink) {
  TempDir dir;
  std::string target = copy_fixture(dir, "tone.ogg");
  fs::create_symlink(target, dir / "link.ogg");
  TagPatch p;
  p.title = "Via link";
  write_file_tags((dir / "link.ogg").string(), p);
  // Putting the new file at the link's own path would turn the link into a regular file and leave
  // the target with its old title.
  EXPECT_TRUE(fs::is_symlink(dir / "link.ogg"));
  EXPECT_EQ(read_file_tags(target).fields.title, "Via link");
}

TEST(tags_numbers, ParseRule) {
  // No value means the patch doesn't mention the field, so it stays; blank text is a request to
  // clear it.
  EXPECT_EQ(parse_tag_number(std::nullopt).kind, NumberEdit::Kind::Keep);
  EXPECT_EQ(parse_tag_number(" ").kind, NumberEdit::Kind::Clear);
  EXPECT_EQ(parse_tag_number("+7").value, 7u);
  // The largest value an unsigned 32-bit number holds is still accepted.
  EXPECT_EQ(parse_tag_number("4294967295").value, 4294967295u);
  // A lone sign has no digits, and signs other than a leading plus, fractions and inner spaces are
  // refused. The fourth text is an Arabic-Indic three: a digit in Unicode, but not accepted here.
  for (const char* bad : {"+", "-3", "1.5", "٣", "3 4"}) EXPECT_THROW(parse_tag_number(std::string(bad)), AppError);
}

}  // namespace
}  // namespace orvanta::tags
