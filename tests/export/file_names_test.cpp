// The naming rules shared by the export and the clipboard copy.
#include "export/file_names.hpp"

#include <gtest/gtest.h>

#include "export/disk_space.hpp"

namespace orvanta::exports {
namespace {

// The title comes first because most cases vary just that. The default path supplies the extension
// .mp3.
ExportEntry song(std::string title, std::string path = "/m/a.mp3", std::string artist = "Artist", double d = 200) {
  return {std::move(path), std::move(title), std::move(artist), d};
}

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. The two
// bytes of é count as one.
size_t chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Forbidden and control characters become one underscore each, so a tab turns into "_" and not
// into a space. Runs of spaces, Unicode ones included, shrink to one, and dots and spaces at
// either end go. A name with nothing left becomes "Untitled", and an invalid byte becomes U+FFFD.
TEST(SanitizeFileName, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"My Mix", "My Mix"},
      {"  My   Mix. ", "My Mix"},
      {"...", "Untitled"},
      {"   ", "Untitled"},
      {"", "Untitled"},
      {"a/b: c?", "a_b_ c_"},
      {"x\"*<>|\\y", "x______y"},
      {"tab\there\nline", "tab_here_line"},
      {"\x7f\xc2\x85z", "__z"},  // DEL and U+0085
      {"..hidden", "hidden"},
      {"name . . ", "name"},
      {"a\xe2\x80\x83\xe3\x80\x80 b", "a b"},  // em space and ideographic space
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
      {"..", "Untitled"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
}

TEST(SanitizeFileName, KeepsAtMost120CharactersAndDropsTheTrailingDotsThatCutLeaves) {
  std::string long_text(119, 'x');
  long_text += ".yyy";
  // The first 120 characters are 119 x and the dot. The dot is now at the end and goes too, which
  // leaves 119.
  EXPECT_EQ(sanitize_file_name(long_text), std::string(119, 'x'));
  std::string accents;
  for (int i = 0; i < 130; ++i) accents += "\xc3\xa9";  // é
  // 130 accents are cut to 120, which is 240 bytes, so here the character limit applies before the
  // byte limit.
  EXPECT_EQ(chars(sanitize_file_name(accents)), 120u);
}

TEST(ExportFileNames, NumberWidthFollowsTheSongCount) {
  // The number has at least two digits and grows with the count: nine songs start at 01, a hundred
  // at 001.
  std::vector<ExportEntry> nine(9, song("T"));
  auto names = export_file_names(nine);
  EXPECT_EQ(names.front(), "01 - T.mp3");
  EXPECT_EQ(names.back(), "09 - T.mp3");
  std::vector<ExportEntry> hundred(100, song("T"));
  names = export_file_names(hundred);
  EXPECT_EQ(names.front(), "001 - T.mp3");
  EXPECT_EQ(names.back(), "100 - T.mp3");
}

// The extension is what follows the last dot, in its own case. A name without one, a dot file or
// an extension that isn't valid UTF-8 gets .mp3. Trailing spaces and dots go before the extension
// is added, so an empty title gives "01 -.mp3".
TEST(ExportFileNames, Table) {
  struct Case {
    ExportEntry in;
    const char* out;
  } cases[] = {
      {song("a/b: c?"), "01 - a_b_ c_.mp3"},   {song(""), "01 -.mp3"},
      {song("T", "/m/noext"), "01 - T.mp3"},   {song("T", "/m/.song"), "01 - T.mp3"},
      {song("T", "/m/x.FLAC"), "01 - T.FLAC"}, {song("T", "/m/x.tar.m4a"), "01 - T.m4a"},
      {song("T", "/m/x.\xff"), "01 - T.mp3"},  {song("Ends with dot.", "/m/x.ogg"), "01 - Ends with dot.ogg"},
  };
  for (const auto& c : cases) EXPECT_EQ(export_file_names({c.in}).front(), c.out) << c.in.title;
}

TEST(ExportFileNames, LongTitlesAreCutToA120CharacterName) {
  auto name = export_file_names({song(std::string(200, 't'), "/m/x.flac")}).front();
  // The limit counts the whole name: "01 - " and ".flac" take five characters each, leaving 110 of
  // the 200 t's.
  EXPECT_EQ(chars(name), 120u);
  EXPECT_EQ(name.substr(name.size() - 5), ".flac");
  EXPECT_EQ(name.substr(0, 5), "01 - ");
}

TEST(ExportFileNames, EqualNamesGetACounter) {
  // Numbers keep names apart unless an extension leaves room for only a digit.
  std::string ext(118, 'e');
  // The dot and 118 characters of extension leave one of 120, so "01 - A", "02 - B" and "03 - C"
  // are all cut to "0". The counter is added on top, which takes these names past 120 characters.
  auto names = export_file_names({song("A", "/m/a." + ext), song("B", "/m/b." + ext), song("C", "/m/c." + ext)});
  EXPECT_EQ(names[0], "0." + ext);
  EXPECT_EQ(names[1], "0 (2)." + ext);
  EXPECT_EQ(names[2], "0 (3)." + ext);
  // Equal titles alone need no counter, as their numbers already differ.
  auto again = export_file_names({song("A"), song("A")});
  EXPECT_EQ(again[0], "01 - A.mp3");
  EXPECT_EQ(again[1], "02 - A.mp3");
}

std::string times(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Linux caps a name at 255 bytes: names of many-byte characters are cut further
// than 120 characters, between code points, so that the song's partial file
// (".<name>.partial") fits too.
TEST(ExportFileNames, NamesOfManyByteCharactersFitWithTheirPartialFile) {
  // These take three, two and four bytes per character. The partial file adds nine bytes, so a
  // name may have 246: with .flac, 78 of the three-byte characters make 244 and one more would
  // make 247.
  const std::string cjk = "\xe9\x9f\xb3", accent = "\xc3\xa9", emoji = "\xf0\x9f\x8e\xb5";
  struct Case {
    std::string title, path, out;
  } cases[] = {
      {times(cjk, 100), "/m/a.mp3", "01 - " + times(cjk, 79) + ".mp3"},  // 246 bytes
      {times(cjk, 100), "/m/a.flac", "01 - " + times(cjk, 78) + ".flac"},
      {times(accent, 130), "/m/a.mp3", "01 - " + times(accent, 111) + ".mp3"},  // 120 characters, 231 bytes
      {times(emoji, 100), "/m/a.ogg", "01 - " + times(emoji, 59) + ".ogg"},
      {times(cjk, 78) + " . x", "/m/a.flac", "01 - " + times(cjk, 78) + ".flac"},  // the cut leaves " ." behind
  };
  for (const auto& c : cases) {
    std::string name = export_file_names({song(c.title, c.path)}).front();
    EXPECT_EQ(name, c.out) << c.path;
    EXPECT_LE(partial_file_name(name).size(), 255u);
  }
  // Even an extension of 240 bytes, and a counter after a tie, leave the partial file room.
  auto tied = export_file_names({song("A", "/m/a." + times(cjk, 80)), song("B", "/m/b." + times(cjk, 80))});
  // The dot and extension take 241 of the 246 bytes, so five are left for everything before them.
  for (const auto& name : tied) EXPECT_LE(partial_file_name(name).size(), 255u) << name;
  EXPECT_NE(tied[0], tied[1]);
}

TEST(SanitizeFileName, FitsAFileNamesBytes) {
  // A folder has no partial file, so it may use the full 255 bytes: 85 × 3 is exactly 255. With
  // four-byte characters 63 make 252, and a 64th would pass the limit.
  EXPECT_EQ(sanitize_file_name(times("\xe9\x9f\xb3", 90)), times("\xe9\x9f\xb3", 85));
  EXPECT_EQ(sanitize_file_name(times("\xf0\x9f\x8e\xb5", 100)), times("\xf0\x9f\x8e\xb5", 63));
  // The cut leaves " . " behind, which goes as trailing dots and spaces do.
  EXPECT_EQ(sanitize_file_name(times("\xe9\x9f\xb3", 84) + " . x"), times("\xe9\x9f\xb3", 84));
}

TEST(PlaylistAndPartialNames, KeepTheirNameWhileItFitsAndCutItWhereNot) {
  EXPECT_EQ(playlist_file_name("Road Trip"), "Road Trip.m3u");
  EXPECT_EQ(partial_file_name("01 - A.mp3"), ".01 - A.mp3.partial");
  const std::string folder = times("\xe9\x9f\xb3", 85);  // 255 bytes, as sanitize_file_name may give
  // ".m3u" leaves 251 bytes, room for 83 characters at 249 bytes but not for an 84th.
  EXPECT_EQ(playlist_file_name(folder), times("\xe9\x9f\xb3", 83) + ".m3u");
  // 250 letters and the nine added bytes would make 259, so four letters are cut.
  EXPECT_EQ(partial_file_name(std::string(250, 'a')), "." + std::string(246, 'a') + ".partial");
}

TEST(WriteM3u, ExactBytes) {
  std::vector<ExportEntry> songs = {song("One", "/m/1.mp3", "Ann", 61.5), song("Two", "/m/2.flac", "Bo", 0.4)};
  auto names = export_file_names(songs);
  // Durations are rounded to the nearest second: 61.5 becomes 62 and 0.4 becomes 0.
  EXPECT_EQ(write_m3u(songs, names),
            "#EXTM3U\n"
            "#EXTINF:62,Ann - One\n01 - One.mp3\n"
            "#EXTINF:0,Bo - Two\n02 - Two.flac\n");
}

TEST(WriteM3u, ControlCharactersInTagsNeverStartANewLine) {
  // The literal is split after \xa8 because B is a hex digit and would be read as part of the
  // escape. U+2028 becomes a space like the other line breaks, while the lone byte \x85 is invalid
  // UTF-8 and becomes U+FFFD.
  std::vector<ExportEntry> songs = {song("Line\nBreak\rHere", "/m/1.mp3",
                                         "A\xe2\x80\xa8"
                                         "B\x85",
                                         10)};
  std::string text = write_m3u(songs, {"01 - x.mp3"});
  EXPECT_EQ(text, "#EXTM3U\n#EXTINF:10,A B\xef\xbf\xbd - Line Break Here\n01 - x.mp3\n");
  size_t lines = 0;
  for (char c : text) lines += c == '\n' || c == '\r';
  // The header, the song's details and its file name make three lines. A break let through from a
  // tag would add to the count.
  EXPECT_EQ(lines, 3u);
}

TEST(WriteM3u, ListsOnlyAsManyAsBothListsHold) {
  // The second song has no file name, so it is left out.
  EXPECT_EQ(write_m3u({song("A"), song("B")}, {"01 - A.mp3"}), "#EXTM3U\n#EXTINF:200,Artist - A\n01 - A.mp3\n");
}

// Units are decimal, and the unit is chosen before rounding: 999,999 bytes are still below 1 MB
// and read "1000 KB". Gigabytes keep one decimal.
TEST(SizeText, Table) {
  struct Case {
    uint64_t v;
    const char* out;
  } cases[] = {{0, "0 KB"},         {512000, "512 KB"}, {734003200, "734 MB"}, {2345000000, "2.3 GB"},
               {999999, "1000 KB"}, {1000000, "1 MB"},  {1000000000, "1.0 GB"}};
  for (const auto& c : cases) EXPECT_EQ(size_text(c.v), c.out) << c.v;
}

// A drive hands out room in whole allocation units: 9 songs of 40 KB "fit" in
// 360 KB by bytes but take 576 KB in 64 KB clusters.
TEST(SpaceTaken, RoundsEachFileUpToTheAllocationUnit) {
  // A unit of 0 or 1 leaves the byte count as it is. Rounding UINT64_MAX up would overflow, so the
  // result stays at the maximum.
  struct Case {
    uint64_t bytes, unit, out;
  } cases[] = {
      {0, 4096, 0},    {1, 4096, 4096}, {4096, 4096, 4096},       {4097, 4096, 8192},
      {1000, 0, 1000}, {1000, 1, 1000}, {40'000, 32'768, 65'536}, {UINT64_MAX, 4096, UINT64_MAX},  // no wrap-around
  };
  for (const auto& c : cases) EXPECT_EQ(space_taken(c.bytes, c.unit), c.out) << c.bytes << " in " << c.unit;
  EXPECT_EQ(space_taken(std::vector<uint64_t>(9, 40'000), 65'536), 9u * 65'536);
  // Files are rounded one by one and then added: 1 byte takes one unit, 0 none and 4097 two, three
  // in all.
  EXPECT_EQ(space_taken(std::vector<uint64_t>{1, 0, 4097}, 4096), 3u * 4096);
  // The sum also stops at the maximum, so a huge total can't wrap to a small one that seems to
  // fit.
  EXPECT_EQ(space_taken(std::vector<uint64_t>{UINT64_MAX, 1}, 1), UINT64_MAX);
}

// A drive is the folder right below /media/<user> or /run/media/<user>, and anything deeper is
// dropped from the mount point. The user's folder itself, another user's drive, a relative path
// and one with ".." give no volume.
TEST(RemovableVolume, Table) {
  struct Case {
    const char* path;
    const char* name;  // nullptr: none
    const char* mount;
  } cases[] = {
      {"/media/me/USB/Music", "USB", "/media/me/USB"},
      {"/media/me/USB", "USB", "/media/me/USB"},
      {"/run/media/me/PEN DRIVE/x", "PEN DRIVE", "/run/media/me/PEN DRIVE"},
      {"/media/me", nullptr, nullptr},
      {"/media/other/USB", nullptr, nullptr},
      {"/home/me/Music", nullptr, nullptr},
      {"/Volumes/USB", nullptr, nullptr},
      {"media/me/USB", nullptr, nullptr},
      {"/media/me/../USB", nullptr, nullptr},
      {"/run/media/me", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto v = removable_volume(c.path, "me");
    if (!c.name) {
      EXPECT_FALSE(v) << c.path;
      continue;
    }
    // The assertion must come before the two checks below, which read through `v`.
    ASSERT_TRUE(v) << c.path;
    EXPECT_EQ(v->name, c.name);
    EXPECT_EQ(v->mount_point.string(), c.mount);
  }
}

}  // namespace
}  // namespace orvanta::exports
