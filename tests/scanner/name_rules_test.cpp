// Tables of cases for the pure rules of the file reader and the path rules.
#include "scanner/name_rules.hpp"

#include <gtest/gtest.h>

#include "scanner/artwork.hpp"
#include "scanner/path_rules.hpp"
#include "tags/save_leftovers.hpp"

using namespace orvanta::scanner;
using orvanta::tags::is_save_leftover_name;
using orvanta::tags::save_copy_name;

// The rows show where a leading number stops being a track: "2021 Mix" keeps its year in the
// title, "1-2 Song" gives up just its first number, and "07" stays the title as well because
// nothing else would be left. The U+00A0 in the last row has to separate number and title like a
// plain space.
TEST(scanner_NameRules, TitleAndTrackFromStem) {
  struct Case {
    const char* stem;
    const char* title;
    std::optional<int64_t> track;
  } cases[] = {
      {"01 - Intro", "Intro", 1},         {"07", "07", 7},         {"2021 Mix", "2021 Mix", std::nullopt},
      {"1-2 Song", "2 Song", 1},          {"007_Bond", "Bond", 7}, {"Song", "Song", std::nullopt},
      {"  Song  ", "Song", std::nullopt}, {"12. ", "12.", 12},     {"3\u00a0Tab", "Tab", 3},
  };
  for (const auto& c : cases) {
    StemFallback fb = title_from_stem(c.stem);
    EXPECT_EQ(fb.title, c.title) << c.stem;
    EXPECT_EQ(fb.track, c.track) << c.stem;
  }
}

TEST(scanner_NameRules, CleanTagText) {
  using O = std::optional<std::string>;
  // Strings that hold a NUL are built with an explicit length, since a plain literal would end at
  // the first one. White space is trimmed before the NULs go, so "a \0" comes out as "a " with its
  // space, and text that is blank throughout becomes no value instead of an empty string.
  struct Case {
    O in, out;
  } cases[] = {
      {std::string("  Song\0\0", 8), "Song"}, {"   ", std::nullopt},
      {std::nullopt, std::nullopt},           {std::string("a \0", 3), "a "},  // white space that a U+0000 hid stays
      {"\u3000Title\u2003", "Title"},         {std::string("\0x\0", 3), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_tag_text(c.in), c.out);
}

// A disc folder is one of the words cd, disc or disk in any case, an optional space, then digits
// up to the end. "CD 1a" fails on the trailing letter, and "Disc" and "cd" fail for want of a
// number.
TEST(scanner_NameRules, DiscFolders) {
  for (const char* yes : {"CD1", "Disc 2", "disk03", "cd 10", "DISC7"}) EXPECT_TRUE(is_disc_folder_name(yes)) << yes;
  for (const char* no : {"Disc", "Discography", "CD 1a", "Disc One", "Album", "cd"})
    EXPECT_FALSE(is_disc_folder_name(no)) << no;
}

TEST(scanner_NameRules, NumbersAndYears) {
  EXPECT_EQ(parse_number_text("3"), 3);
  EXPECT_EQ(parse_number_text("+3"), 3);
  // For "number/total" text the part before the slash counts.
  EXPECT_EQ(parse_number_text("3/10"), 3);
  EXPECT_EQ(parse_number_text("three"), std::nullopt);
  EXPECT_EQ(parse_number_text("-3"), std::nullopt);
  EXPECT_EQ(parse_number_text(""), std::nullopt);
  EXPECT_EQ(parse_year_text("2021"), 2021);
  EXPECT_EQ(parse_year_text("2021-05-04"), 2021);
  EXPECT_EQ(parse_year_text("2021-05-04T10:00:00"), 2021);
  EXPECT_EQ(parse_year_text("0000"), std::nullopt);
  EXPECT_EQ(parse_year_text("soon"), std::nullopt);
  // Five digits are refused instead of being cut to 2021: a year is exactly four digits, alone or
  // followed by the rest of a date.
  EXPECT_EQ(parse_year_text("20211"), std::nullopt);
}

// Types without an extension of their own, such as image/tiff, and an empty type fall back to
// "jpg", so a picture gets a usable file name whatever its tag claims.
TEST(scanner_NameRules, ArtworkExtensions) {
  EXPECT_EQ(artwork_extension("image/png"), "png");
  EXPECT_EQ(artwork_extension("image/jpeg"), "jpg");
  EXPECT_EQ(artwork_extension("image/tiff"), "jpg");
  EXPECT_EQ(artwork_extension("image/bmp"), "bmp");
  EXPECT_EQ(artwork_extension("image/gif"), "gif");
  EXPECT_EQ(artwork_extension(""), "jpg");
}

TEST(scanner_PathRules, AudioFileTest) {
  for (const char* yes : {"Song.MP3", "a.FlAc", "/x/y.m4a", "b.aac", "c.wav", "d.ogg", "e.aif", "f.aiff"})
    EXPECT_TRUE(is_audio_file(yes)) << yes;
  // The file name decides, without regard to case: a leading dot hides the file, so "/x/.mp3" is a
  // hidden file and not an extension, and just the last extension counts, which rules out
  // "a.mp3.part". An invalid UTF-8 byte must give a plain false.
  for (const char* no : {".hidden.mp3", "notes.txt", "mp3", "/x/.mp3", "a.mp3.part", "a.mp4", "..", "a.\xff"})
    EXPECT_FALSE(is_audio_file(no)) << no;
}

// Containment goes by whole path components, so "/Music" holds neither "/Music2" nor, for
// "/Music/Album", the sibling "Album 2". Doubled slashes and "." are ignored, case is significant,
// a folder contains itself, and an empty folder name contains nothing.
TEST(scanner_PathRules, FolderContainment) {
  struct Case {
    const char* folder;
    const char* path;
    bool inside;
  } cases[] = {
      {"/Music", "/Music/Old", true},
      {"/Music", "/Music2", false},
      {"/Music/", "/Music", true},
      {"/Music//A", "/Music/A/b.mp3", true},
      {"/Music/./A", "/Music/A", true},
      {"/Music/A", "/Music/a", false},
      {"/Music/Album", "/Music/Album 2/x.mp3", false},
      {"/", "/x", true},
      {"", "/x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folder_contains(c.folder, c.path), c.inside) << c.folder << " " << c.path;
    EXPECT_EQ(FolderSet({c.folder}).contains(c.path), c.inside) << c.folder << " " << c.path;
    // An unrelated folder in the set must not change the answer for the other one.
    EXPECT_EQ(FolderSet({"/elsewhere", c.folder}).contains(c.path), c.inside) << c.folder << " " << c.path;
  }
  EXPECT_FALSE(FolderSet({}).contains("/x"));
  EXPECT_TRUE(FolderSet({"/a/b/c"}).contains("//a/./b//c/d.mp3"));
  EXPECT_FALSE(FolderSet({"/a/b/c"}).contains("/a/b"));
  EXPECT_FALSE(FolderSet({"a"}).contains("/a/x"));
  // Dots count just below the library folder: ".a" under "/m" hides its files, while a library
  // that is itself named ".lib" does not hide its own.
  EXPECT_TRUE(hidden_below("/m", "/m/.a/b.mp3"));
  EXPECT_FALSE(hidden_below("/m/.lib", "/m/.lib/b.mp3"));
}

// Paths outside every range are contained; the plain spelling under a folder is
// outside every range, so the rows under the folders are never walked.
TEST(scanner_PathRules, RangesOutsideTheFolders) {
  // Ranges are half open and compared byte by byte, with an empty `to` meaning no upper end.
  auto in_ranges = [](const FolderSet& set, const std::string& path) {
    for (const auto& r : set.outside_ranges())
      if (r.from <= path && (r.to.empty() || path < r.to)) return true;
    return false;
  };
  const std::vector<std::vector<std::string>> folder_lists = {
      {"/Music"},
      {"/Music/"},
      {"/Music//A/."},
      {"/Music", "/Music/A"},
      {"/Music/A", "/Music"},
      {"/Music", "/Music2", "/M"},
      {"/"},
      {"rel/dir"},
      {"/a/../b"},
      {},
      {""},
  };
  // Several paths sit right at the edges of a folder's range: '.' is the byte before '/' and '0'
  // the byte after it, so "/Music." sorts just before "/Music/" and "/Music0" just after
  // everything that starts with it.
  const char* const paths[] = {
      "/Music",
      "/Music/",
      "/Music/x.mp3",
      "/Music//x.mp3",
      "/Music/./A/x.mp3",
      "/Music/A/x.mp3",
      "/Music2/x.mp3",
      "/Music 2/x",
      "/Musi",
      "/M/x",
      "/Mz",
      "//Music/x.mp3",
      "/a/../b/x",
      "/b/x",
      "rel/dir/x",
      "rel/dirx",
      "",
      "\xff/x",
      "/Music0",
      "/Music.",
      "0",
      "/",
  };
  for (const auto& folders : folder_lists) {
    FolderSet set(folders);
    std::string name;
    for (const auto& f : folders) name += f + ";";
    for (const std::string path : paths) {
      // The check runs one way, since a range may also return contained paths: "//Music/x.mp3"
      // lies under "/Music" but sorts before "/Music/". A path found through a range therefore
      // still needs `contains` before it is taken as outside.
      if (!set.contains(path)) {
        EXPECT_TRUE(in_ranges(set, path)) << name << " " << path;
      }
    }
  }
  struct Skipped {
    std::vector<std::string> folders;
    const char* path;
  } skipped[] = {
      {{"/Music"}, "/Music/x.mp3"},
      {{"/Music//A/."}, "/Music/A/B/x.mp3"},
      {{"/Music", "/Music/A"}, "/Music/A/x"},
      {{"/Music/A", "/Music"}, "/Music/B/x"},
      {{"/M", "/Music2"}, "/Music2/x"},
      {{"/"}, "/x"},
      {{"rel/dir"}, "rel/dir/x"},
  };
  for (const auto& c : skipped) EXPECT_FALSE(in_ranges(FolderSet(c.folders), c.path)) << c.path;
  // The gap between two sibling folders has to stay covered, as "/Music1/x" sorts between them and
  // belongs to neither.
  EXPECT_TRUE(in_ranges(FolderSet({"/Music", "/Music2"}), "/Music1/x"));
}

TEST(scanner_PathRules, PathTextReplacesInvalidUtf8) {
  EXPECT_EQ(path_text("/m/a\xff.mp3"), "/m/a\xEF\xBF\xBD.mp3");
  EXPECT_EQ(path_text("/m/ok.mp3"), "/m/ok.mp3");
}

TEST(scanner_PathRules, PathsTheSystemTakes) {
  // The limit of 4096 bytes includes the terminating NUL, so 4095 is the longest path that fits.
  const std::pair<size_t, bool> cases[] = {{1, true}, {4095, true}, {4096, false}, {4100, false}};
  for (auto [bytes, fits] : cases) EXPECT_EQ(fits_system_path(std::string(bytes, 'a')), fits) << bytes;

  const std::string dir = "/music/" + std::string(4000, 'd') + "/";
  const std::string one = dir + "Song.mp3";
  EXPECT_EQ(too_long_paths_message({one}), "Left out of the library, its path is longer than the system allows: " +
                                               one.substr(0, 40) + "\u2026" + one.substr(one.size() - 80));
  EXPECT_EQ(too_long_paths_message({one, dir + "Other.mp3", dir + "Third.mp3"}),
            "Left out of the library, 3 paths longer than the system allows, among them: " + one.substr(0, 40) +
                "\u2026" + one.substr(one.size() - 80));
  // Cut between characters, invalid bytes shown as U+FFFD; a short path is shown whole.
  EXPECT_EQ(too_long_paths_message({"/m\xC3\xA9/a.mp3"}),
            "Left out of the library, its path is longer than the system allows: /m\u00e9/a.mp3");
  // The cut is counted in characters, not bytes: the head is "/" and 39 x, which is 40, and the
  // tail is 74 y plus the accented letter, U+FFFD and ".mp3", which is 80. The ": " and the
  // ellipsis pin both ends, so one y more or less fails.
  const std::string shown =
      too_long_paths_message({"/" + std::string(39, 'x') + "\xC3\xA9" + std::string(300, 'y') + "\xC3\xA9\xFF.mp3"});
  const std::string head = "/" + std::string(39, 'x') + "\u2026", tail = "\u00e9\uFFFD.mp3";
  EXPECT_NE(shown.find(": " + head + std::string(74, 'y') + tail), std::string::npos) << shown;
}

TEST(scanner_SipHash, PictureHashIsSipHash13OverLengthAndBytes) {
  // SipHash-1-3 with zero keys over length prefix and bytes.
  EXPECT_EQ(picture_hash(nullptr, 0), 0xbd60acb658c79e45ULL);
  EXPECT_EQ(picture_hash(reinterpret_cast<const unsigned char*>("abc"), 3), 0x4aa3e4b34416e6c9ULL);
  // Twenty bytes span more than one of SipHash's eight-byte words and do not end on a word
  // boundary.
  unsigned char twenty[20];
  for (int i = 0; i < 20; ++i) twenty[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(picture_hash(twenty, 20), 0xb8892d44e23ef4c1ULL);
}

// A leftover is ".orvanta-", exactly ten lower-case letters or digits, then nothing or one
// extension, which may be a bare dot. The scan deletes files by this rule, so a near miss has to
// be refused.
TEST(scanner_NameRules, SaveLeftoverNames) {
  struct Case {
    const char* name;
    bool leftover;
  } cases[] = {
      {".orvanta-0a1b2c3d4e.mp3", true},  {".orvanta-abcdefghij", true},
      {".orvanta-abcdefghij.", true},     {".orvanta-zzzzzzzzzz.flac", true},
      {".orvanta-abcdefghi.mp3", false},  {".orvanta-abcdefghijk.mp3", false},
      {".orvanta-ABCDEFGHIJ.mp3", false}, {".orvanta-abcdefghij.tar.gz", false},
      {".orvanta-abcde-ghij.mp3", false}, {"x.orvanta-abcdefghij.mp3", false},
      {".orvanta-abcdefghijmp3", false},  {"orvanta-abcdefghij.mp3", false},
      {".Orvanta-abcdefghij.mp3", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_save_leftover_name(c.name), c.leftover) << c.name;
  // Ties the rule to the code that makes the names: if the two drifted apart, copies left by a
  // killed save would stay in the library.
  EXPECT_TRUE(is_save_leftover_name(save_copy_name("0123456789", ".m4a")));
  EXPECT_TRUE(is_save_leftover_name(save_copy_name("0123456789", "")));
}
