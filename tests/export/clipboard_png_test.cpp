// Copying songs to the clipboard as files, and saving PNG pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "lib/app_state.hpp"
#include "support/test_support.hpp"

namespace orvanta::exports {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

class Clipboard : public ::testing::Test {
 protected:
  // Adds a song row and returns its id; with make_file false the row names a file that does not
  // exist. The fixed artist and duration are the "Ann" and "60" in the playlist lines expected
  // below.
  int64_t add_song(const fs::path& path, const std::string& title, bool make_file = true) {
    if (make_file) write_file(path, "audio of " + title);
    // The connection stays locked until the return, so no other insert can come between this one
    // and the reading of its row id.
    auto conn = app.state().db.lock();
    conn->prepare("INSERT INTO songs (path, title, artist, duration, date_added) VALUES (?1, ?2, 'Ann', 60, 1)")
        .bind_values(path.string(), title)
        .exec();
    return conn->last_insert_rowid();
  }
  fs::path clipboard() { return app.state().cache_dir / "clipboard"; }

  // Must stay declared before music, whose initialiser calls app.dir(): members are built in the
  // order of their declaration.
  test::TestApp app;
  // The songs lie on the same disk as the cache folder: inside the test's data folder.
  fs::path music = app.dir() / "music";
};

TEST_F(Clipboard, LinksTheSongsIntoANumberedFolderWithAPlaylist) {
  // No song has the id 424242. It is passed over without an error, and the three others are still
  // numbered 01 to 03.
  std::vector<int64_t> ids = {add_song(music / "a.mp3", "One"), add_song(music / "b.flac", "Two"),
                              add_song(music / "c.mp3", "Three"), 424242};
  auto [ok, value] = app.call("copy_songs_to_clipboard", {{"songIds", ids}, {"name", "Road Trip"}});
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(value.dump(), R"({"files":3,"numbered":true})");
  fs::path folder = clipboard() / "Road Trip";
  EXPECT_EQ(app.platform().clipboard, std::vector<std::string>{folder.string()});
  struct stat a {
  }, b{};
  // stat follows symbolic links, so the equal inode numbers below would hold for a hard or a
  // symbolic link, but not for a copy.
  ASSERT_EQ(::stat((folder / "01 - One.mp3").c_str(), &a), 0);
  ASSERT_EQ(::stat((music / "a.mp3").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);  // a link, not a copy
  EXPECT_EQ(read_file(folder / "02 - Two.flac"), "audio of Two");
  // Each entry gives the duration, then artist and title, then the numbered name relative to the
  // folder, so the playlist works wherever the folder is pasted.
  EXPECT_EQ(read_file(folder / "Road Trip.m3u"),
            "#EXTM3U\n#EXTINF:60,Ann - One\n01 - One.mp3\n#EXTINF:60,Ann - Two\n02 - Two.flac\n"
            "#EXTINF:60,Ann - Three\n03 - Three.mp3\n");

  // The next copy replaces the folder; removing it leaves the songs in place.
  ASSERT_TRUE(app.call("copy_songs_to_clipboard", {{"songIds", {ids[0]}}, {"name", "a/b"}}).first);
  EXPECT_FALSE(fs::exists(folder));
  // The slash becomes an underscore, so the name makes one folder and not a nested one; the
  // playlist takes the same changed name.
  EXPECT_TRUE(fs::exists(clipboard() / "a_b" / "a_b.m3u"));
  EXPECT_EQ(read_file(music / "a.mp3"), "audio of One");
}

TEST_F(Clipboard, SongsThatCannotBeLinkedGoOnTheClipboardUnderTheirOwnNames) {
  int64_t present = add_song(music / "a.mp3", "One");
  // One file that can't be linked is enough to give up numbering for the whole selection: the
  // present song also goes by its own path, and the missing one is still offered.
  int64_t gone = add_song(music / "gone.mp3", "Gone", false);
  auto [ok, value] = app.call("copy_songs_to_clipboard", {{"songIds", {present, gone}}, {"name", ""}});
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(value.dump(), R"({"files":2,"numbered":false})");
  EXPECT_EQ(app.platform().clipboard,
            (std::vector<std::string>{(music / "a.mp3").string(), (music / "gone.mp3").string()}));
  // The fallback leaves no half-filled selection folder behind.
  EXPECT_FALSE(fs::exists(clipboard()));
}

TEST_F(Clipboard, Refusals) {
  // An id without a row leaves an empty selection, which is refused before the platform's
  // clipboard matters.
  EXPECT_EQ(app.call("copy_songs_to_clipboard", {{"songIds", {999}}, {"name", "x"}}).second, "Nothing to copy");
  // A real song gets past the first refusal, so the second message can come from the platform's
  // clipboard alone.
  int64_t id = add_song(music / "a.mp3", "One");
  app.platform().clipboard_refuses = true;
  EXPECT_EQ(app.call("copy_songs_to_clipboard", {{"songIds", {id}}, {"name", "x"}}).second,
            "Couldn't put the files on the clipboard");
}

// Every copy replaces the folder of the one before. Four threads with names of their own, n0 to
// n3, would therefore delete each other's folders if making a folder and offering it could
// interleave.
TEST_F(Clipboard, OverlappingCopiesEachOfferAFolderThatExists) {
  int64_t id = add_song(music / "a.mp3", "One");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        auto [ok, value] = app.call("copy_songs_to_clipboard", {{"songIds", {id}}, {"name", "n" + std::to_string(t)}});
        // A false "numbered" counts as a failure too: it would mean that linking failed and the
        // copy fell back to the songs' own paths.
        if (!ok || value["numbered"] != true) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  ASSERT_EQ(app.platform().clipboard.size(), 1u);
  // Whichever copy came last, the folder it put on the clipboard must still be there with its
  // song.
  EXPECT_TRUE(fs::exists(fs::path(app.platform().clipboard[0]) / "01 - One.mp3"));
}

// Linux caps file names at 255 bytes: the selection folder, its playlist and the
// playlist's temporary file are cut to fit.
TEST_F(Clipboard, NamesOfManyByteCharactersAreCutToFit) {
  std::string cjk, accents;
  // Three bytes a character make 300 bytes, and two bytes a character below make 240. The song's
  // title is the longer text, so the name of its link has to be cut as well.
  for (int i = 0; i < 100; ++i) cjk += "\xe9\x9f\xb3";
  for (int i = 0; i < 120; ++i) accents += "\xc3\xa9";
  int64_t id = add_song(music / "a.mp3", cjk);
  // The first name is 90 characters, 270 bytes, and is too long even for the folder. The second,
  // at 240 bytes, fits but leaves just 15 for whatever is added to it.
  for (const std::string& name : {cjk.substr(0, 90 * 3), accents}) {
    auto [ok, value] = app.call("copy_songs_to_clipboard", {{"songIds", {id}}, {"name", name}});
    ASSERT_TRUE(ok) << value;
    EXPECT_EQ(value["numbered"], true);
    ASSERT_EQ(app.platform().clipboard.size(), 1u);
    fs::path folder = app.platform().clipboard[0];
    EXPECT_LE(folder.filename().string().size(), 255u);
    size_t songs = 0, playlists = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::string file = e.path().filename().string();
      // The comparison adds 1 or 0. Cutting must spare the number in front here, and the extension
      // in the count below.
      songs += file.rfind("01 - ", 0) == 0;
      playlists += file.size() > 4 && file.substr(file.size() - 4) == ".m3u";
    }
    EXPECT_EQ(songs, 1u);
    EXPECT_EQ(playlists, 1u);
  }
}

// The system reads a path up to its first NUL: "notes.txt\0.png" would name notes.txt.
TEST(SavePng, APathHoldingANulIsRefusedAndNothingIsWritten) {
  test::TestApp app;
  test::TempDir tmp;
  write_file(tmp / "notes.txt", "my notes");
  // The NUL is added as a string of length one, because a C string literal would end there. The
  // whole text ends in ".png", so a test of the ending alone would let it through.
  auto [ok, value] = app.call("save_png", {{"path", (tmp / "notes.txt").string() + std::string(1, '\0') + ".png"},
                                           {"data", {0x89, 0x50, 0x4E, 0x47, 1, 2}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, "invalid args `path` for command `save_png`: a path can't hold a NUL character");
  // The old text shows that the file named by the part before the NUL was not overwritten.
  EXPECT_EQ(read_file(tmp / "notes.txt"), "my notes");
}

TEST(SavePng, Table) {
  test::TestApp app;
  test::TempDir tmp;
  // The PNG signature followed by three bytes that form no chunk: the command accepts it, so it
  // does not decode the picture.
  const std::vector<int> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  const std::vector<int> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  // The path is judged before the data: "cover.jpg" with no bytes gets the message about the
  // extension. The ending may be in any case, but a bare ".png" is a name without an extension,
  // and "x.png/.." ends in "..", so both are refused.
  struct Case {
    std::string path;
    std::vector<int> data;
    const char* error;  // nullptr: written
  } cases[] = {
      {(tmp / "cover.PNG").string(), png, nullptr},
      {(tmp / "cover.Png").string(), png, nullptr},
      {(tmp / "cover.png").string(), jpeg, "That isn't a PNG image"},
      {(tmp / "cover.png").string(), {}, "That isn't a PNG image"},
      {(tmp / "cover.png").string(), {0x89, 0x50, 0x4E}, "That isn't a PNG image"},
      {(tmp / "cover.jpg").string(), png, "Only .png files can be saved here"},
      {(tmp / "cover.jpg").string(), {}, "Only .png files can be saved here"},
      {(tmp / "x.png.tmp").string(), png, "Only .png files can be saved here"},
      {(tmp / "png").string(), png, "Only .png files can be saved here"},
      {(tmp / ".png").string(), png, "Only .png files can be saved here"},
      {(tmp / "x.png" / "..").string(), png, "Only .png files can be saved here"},
      {"cover.png", png, "Choose where to save by the file's full path"},
      {"../cover.png", png, "Choose where to save by the file's full path"},
      {(tmp / "no-such-folder" / "x.png").string(), png, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto [ok, value] = app.call("save_png", {{"path", c.path}, {"data", c.data}});
    if (!c.error) {
      EXPECT_TRUE(ok) << c.path << " " << value;
      std::string bytes = read_file(c.path);
      EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.end()).size(), png.size());
      // The cast is needed where char is signed: 0x89 would read as -119 and never equal 137.
      EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x89);
    } else {
      EXPECT_EQ(value, c.error) << c.path;
    }
  }
  // Replacing a file leaves no temporary file beside it.
  write_file(tmp / "old.png", "old");
  // The target exists this time, so the save has to replace its contents.
  ASSERT_TRUE(app.call("save_png", {{"path", (tmp / "old.png").string()}, {"data", png}}).first);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(tmp.path())) files += e.is_regular_file();
  // The refused cases aimed at cover.png and left nothing. The count relies on a file system that
  // tells cover.PNG and cover.Png apart.
  EXPECT_EQ(files, 3u);  // cover.PNG, cover.Png, old.png
  EXPECT_EQ(read_file(tmp / "old.png").size(), png.size());
}

}  // namespace
}  // namespace orvanta::exports
