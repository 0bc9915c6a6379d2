// The scanner's read of a file and the tag editor's read of the same file agree:
// the same chosen tag, the same item texts and the same cover, for every fixture
// format and for files whose tags take the less common roads (several values in
// one frame, ID3v2 user frames, APE or ID3v1 alone, RIFF INFO, a format its
// extension does not name).
#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <functional>

#include "scan_fixtures.hpp"
#include "scanner/file_reader.hpp"
#include "support/test_support.hpp"
#include "tags/tag_io.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using orvanta::test::TempDir;

namespace {

using Make = std::function<void(const fs::path&)>;

// The fixture name is captured by value because the returned function is stored in the case table
// and runs long after this call has ended. The test makes no folders for the target, so whatever a
// Make calls has to create them.
Make copy_of(const std::string& fixture) {
  return [fixture](const fs::path& to) { test::copy_fixture(fixture, to); };
}

// TagLib reads a plain char pointer as Latin-1 unless told otherwise, so the encoding is given
// here.
TagLib::String u(const char* s) { return TagLib::String(s, TagLib::String::UTF8); }

// An ID3v2.4 tag with two artists in one frame, a numeric genre beside a named one,
// and user frames named like items that ID3v2 keeps in frames of their own.
void several_values_mp3(const fs::path& to) {
  test::copy_fixture("tone.mp3", to);
  // The false skips reading the audio properties; only the tags matter here.
  TagLib::MPEG::File f(to.c_str(), false);
  TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
  // The fixture's own values go first, so the frames added below are the only ones of their kind.
  // TPE2 and TDRC are not put back: album artist and year then exist only as user frames.
  for (const char* id : {"TPE1", "TCON", "TPE2", "TDRC"}) t->removeFrames(id);
  auto* artists = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8);
  artists->setText(TagLib::StringList(u("First")).append(u("Second")));
  // The tag takes ownership of a frame added to it, so nothing here deletes the frames made with
  // new.
  t->addFrame(artists);
  auto* genres = new TagLib::ID3v2::TextIdentificationFrame("TCON", TagLib::String::UTF8);
  // 17 is the ID3v1 number for Rock. Both readers have to take the first value and turn the number
  // into its name, so the case expects "Rock" and not "17" or "Ambient".
  genres->setText(TagLib::StringList(u("17")).append(u("Ambient")));
  t->addFrame(genres);
  // These become TXXX frames. The case expects no album artist and no year, so a reader that took
  // "Stray Band" or 1999 from them would fail.
  for (auto [name, value] : {std::pair{"ALBUMARTIST", "Stray Band"}, std::pair{"YEAR", "1999"}}) {
    auto* user = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    user->setDescription(name);
    user->setText(value);
    t->addFrame(user);
  }
  // Version 2.4 is what allows several values in one text frame. A failed assertion leaves only
  // this helper; the test itself goes on with the file as it is.
  ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
}

void ape_only_mp3(const fs::path& to) {
  test::copy_fixture("tone.mp3", to);
  TagLib::MPEG::File f(to.c_str(), false);
  // This removes every tag from the file on disk, so the APE tag made next is the only source of
  // values.
  f.strip();
  TagLib::APE::Tag* t = f.APETag(true);
  // The longer forms have to be cut down: "2019-05-03" is expected as year 2019 and "4/9" as track
  // 4. No album is set.
  for (auto [key, value] : {std::pair{"Title", "APE Title"}, std::pair{"Artist", "Fixture Artist"},
                            std::pair{"Album Artist", "Fixture Band"}, std::pair{"Composer", "Fixture Composer"},
                            std::pair{"Genre", "Ambient"}, std::pair{"Year", "2019-05-03"}, std::pair{"Track", "4/9"},
                            std::pair{"Disc", "2"}})
    t->addValue(key, u(value));
  std::string png = test::read_file(test::fixture("cover.png"));
  // An APE cover item holds a file name, a zero byte and then the image. The constructor stops at
  // the end of the text, so the zero byte is appended separately.
  TagLib::ByteVector raw("cover.png");
  raw.append('\0');
  // The size is passed because image data contains zero bytes, which would end a plain C string
  // early.
  raw.append(TagLib::ByteVector(png.data(), static_cast<unsigned>(png.size())));
  TagLib::APE::Item cover;
  cover.setKey("Cover Art (Front)");
  cover.setBinaryData(raw);
  t->setItem("Cover Art (Front)", cover);
  ASSERT_TRUE(f.save(TagLib::MPEG::File::APE, TagLib::File::StripOthers));
}

void id3v1_only_mp3(const fs::path& to) {
  test::copy_fixture("tone.mp3", to);
  TagLib::MPEG::File f(to.c_str(), false);
  f.strip();
  // ID3v1 has no place for an album artist, a composer or a disc number, so the case expects none
  // of them.
  TagLib::ID3v1::Tag* t = f.ID3v1Tag(true);
  t->setTitle("Old Title");
  t->setArtist("Fixture Artist");
  t->setGenre("Ambient");
  t->setYear(1998);
  t->setTrack(6);
  ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers));
}

// RIFF INFO names the composer and has a track field of its own beside IPRT.
void info_wav(const fs::path& to) {
  test::copy_fixture("tone.wav", to);
  TagLib::RIFF::WAV::File f(to.c_str(), false);
  f.InfoTag()->setFieldText("IMUS", "Fixture Composer");
  f.InfoTag()->setFieldText("ITRK", "5");
  // Only the INFO tag is kept on saving. The title still comes from the fixture, while the track
  // changes from the fixture's 3 to 5, so ITRK has to win.
  ASSERT_TRUE(f.save(TagLib::RIFF::WAV::File::Info));
}

// An empty optional means the file's tags give no such value. The extension in file is part of the
// case: "flac.ogg" holds FLAC data, so the readers must go by content.
struct Case {
  const char* name;
  const char* file;
  Make make;
  std::optional<std::string> title, artist, album_artist, composer, genre;
  std::optional<int64_t> year, track, disc;
  bool cover;
};

}  // namespace

TEST(scanner_TagAgreement, ScannerAndEditorReadTheSameValues) {
  const std::optional<std::string> none;
  const std::optional<int64_t> no;
  const std::string A = "Fixture Artist", B = "Fixture Band", C = "Fixture Composer", G = "Ambient";
  const Case cases[] = {
      {"mp3", "tone.mp3", copy_of("tone.mp3"), "MP3 Tone", A, B, C, G, 2021, 3, 1, false},
      {"mp3 with a cover", "cover.mp3", copy_of("cover.mp3"), "MP3 Cover", A, B, C, G, 2021, 3, 1, true},
      {"m4a", "tone.m4a", copy_of("tone.m4a"), "M4A Tone", A, B, C, G, 2021, 3, 1, false},
      {"m4a with a cover", "cover.m4a", copy_of("cover.m4a"), "M4A Cover", A, B, C, G, 2021, 3, 1, true},
      {"raw aac", "tone.aac", copy_of("tone.aac"), "AAC Tone", A, B, C, G, 2021, 3, 1, false},
      {"wav", "tone.wav", copy_of("tone.wav"), "WAV Tone", A, none, none, G, 2021, 3, no, false},
      {"ogg vorbis", "tone.ogg", copy_of("tone.ogg"), "OGG Tone", A, B, C, G, 2021, 3, 1, false},
      {"aiff", "tone.aiff", copy_of("tone.aiff"), "AIFF Tone", A, B, C, G, 2021, 3, 1, false},
      {"flac with a cover", "cover.flac", copy_of("cover.flac"), "FLAC Cover", A, B, C, G, 2021, 3, 1, true},
      {"flac without tags", "untagged.flac", copy_of("untagged.flac"), none, none, none, none, none, no, no, no, false},
      {"flac named as ogg", "flac.ogg", copy_of("cover.flac"), "FLAC Cover", A, B, C, G, 2021, 3, 1, true},
      {"id3v2 several values", "several.mp3", several_values_mp3, "MP3 Tone", "First", none, C, "Rock", no, 3, 1,
       false},
      {"ape alone", "ape.mp3", ape_only_mp3, "APE Title", A, B, C, G, 2019, 4, 2, true},
      {"id3v1 alone", "v1.mp3", id3v1_only_mp3, "Old Title", A, none, none, G, 1998, 6, no, false},
      {"riff info", "info.wav", info_wav, "WAV Tone", A, none, C, G, 2021, 5, no, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    fs::path lib = tmp / "lib";
    // The folder's name matters: the scanner falls back to it when a file has no album tag, which
    // the album check below relies on.
    fs::path path = lib / "Album" / c.file;
    c.make(path);
    scanner::ArtworkContext ctx(tmp / "art");
    fs::create_directories(ctx.artwork_dir);

    library::ScannedSong scanned = scanner::read_audio_file(path, lib, ctx);
    tags::FileTags edited = tags::read_file_tags(path.string());

    EXPECT_EQ(edited.fields.title, c.title);
    // The editor reports a missing title as missing, while the scanner falls back to the file name
    // without extension: "untagged.flac" gives "untagged".
    EXPECT_EQ(scanned.title, c.title.value_or(path.stem().string()));
    EXPECT_EQ(edited.fields.artist, c.artist);
    EXPECT_EQ(scanned.artist, c.artist.value_or("Unknown Artist"));
    // The table holds no album, so the two readers are compared with each other. A scanned album
    // of "Album" is taken as the folder fallback, for which the editor must report none; a fixture
    // tagged with that very album would break this.
    EXPECT_EQ(edited.fields.album, scanned.album == "Album" ? std::nullopt : std::optional(scanned.album));
    EXPECT_EQ(edited.fields.album_artist, c.album_artist);
    EXPECT_EQ(scanned.album_artist, c.album_artist);
    EXPECT_EQ(edited.fields.composer, c.composer);
    EXPECT_EQ(scanned.composer, c.composer);
    EXPECT_EQ(edited.fields.genre, c.genre);
    EXPECT_EQ(scanned.genre, c.genre);
    EXPECT_EQ(edited.fields.year, c.year);
    EXPECT_EQ(scanned.year, c.year);
    EXPECT_EQ(edited.fields.track, c.track);
    EXPECT_EQ(scanned.track_number, c.track);
    EXPECT_EQ(edited.fields.disc, c.disc);
    EXPECT_EQ(scanned.disc_number, c.disc);

    EXPECT_EQ(edited.fields.has_artwork, c.cover);
    // These two assertions end the whole test on a mismatch, because the comparison below
    // dereferences both optionals.
    ASSERT_EQ(edited.cover.has_value(), c.cover);
    ASSERT_EQ(scanned.artwork_path.has_value(), c.cover);
    if (c.cover) {
      // The scanner writes the cover to a file and the editor returns it in memory, so the bytes
      // are compared.
      EXPECT_EQ(test::read_file(*scanned.artwork_path), std::string(edited.cover->begin(), edited.cover->end()));
    }
  }
}
