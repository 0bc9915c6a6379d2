// The file reader against the committed fixtures of every format, the fallbacks
// for unreadable files, and cover art from files and folders.
#include "scanner/file_reader.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <thread>

#include "lib/text.hpp"
#include "scan_fixtures.hpp"
#include "scanner/artwork.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using namespace orvanta::scanner;
using orvanta::test::copy_fixture;
using orvanta::test::TempDir;

namespace {
// Counts the regular files directly in the folder, whatever their names, so a leftover temporary
// file shows up as one too many.
size_t count_files(const fs::path& dir) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}
}  // namespace

TEST(scanner_FileReader, ReadsTagsOfEveryFormat) {
  TempDir tmp;
  struct Case {
    const char* file;
    const char* title;
    bool album_artist;  // the WAV INFO chunk has no album artist, composer or disc
    double min_duration;
  } cases[] = {
      {"tone.mp3", "MP3 Tone", true, 0.9},     {"cover.mp3", "MP3 Cover", true, 0.9},
      {"tone.m4a", "M4A Tone", true, 0.9},     {"cover.m4a", "M4A Cover", true, 0.9},
      {"tone.aac", "AAC Tone", true, 0.9},     {"tone.wav", "WAV Tone", false, 0.9},
      {"tone.ogg", "OGG Tone", true, 0.9},     {"tone.aiff", "AIFF Tone", true, 0.9},
      {"cover.flac", "FLAC Cover", true, 0.9},
  };
  for (const auto& c : cases) {
    fs::path lib = tmp / "lib";
    // The folders are named differently from the tags ("Some Album" against "Fixture Album"), so a
    // reader that fell back to folder names would fail here. The album folder still comes from the
    // path.
    fs::path p = lib / "Artist" / "Some Album" / c.file;
    copy_fixture(c.file, p);
    ArtworkContext ctx(tmp / "art");
    fs::create_directories(ctx.artwork_dir);
    library::ScannedSong s = read_audio_file(p, lib, ctx);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.artist, "Fixture Artist");
    EXPECT_EQ(s.album, "Fixture Album");
    EXPECT_EQ(s.album_folder, (lib / "Artist" / "Some Album").string());
    EXPECT_EQ(s.genre, "Ambient");
    EXPECT_EQ(s.year, 2021);
    EXPECT_EQ(s.track_number, 3);
    if (c.album_artist) {
      EXPECT_EQ(s.album_artist, "Fixture Band");
      EXPECT_EQ(s.composer, "Fixture Composer");
      EXPECT_EQ(s.disc_number, 1);
    }
    // A range and not an exact value, since the formats need not agree on the length to the last
    // fraction.
    EXPECT_GT(s.duration, c.min_duration);
    EXPECT_LT(s.duration, 1.5);
    EXPECT_EQ(s.file_size, static_cast<int64_t>(fs::file_size(p)));
    EXPECT_GT(s.file_mtime, 0);
  }
}

TEST(scanner_FileReader, SavesEmbeddedCoversOnceUnderTheirHash) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  ArtworkContext ctx(tmp / "art");
  fs::create_directories(ctx.artwork_dir);
  copy_fixture("cover.mp3", lib / "A" / "1.mp3");
  copy_fixture("cover.flac", lib / "A" / "2.flac");  // the same PNG picture
  copy_fixture("cover.m4a", lib / "B" / "3.m4a");    // a JPEG picture
  auto a = read_audio_file(lib / "A" / "1.mp3", lib, ctx);
  auto b = read_audio_file(lib / "A" / "2.flac", lib, ctx);
  auto c = read_audio_file(lib / "B" / "3.m4a", lib, ctx);
  ASSERT_TRUE(a.artwork_path && b.artwork_path && c.artwork_path);
  // Two songs in different formats that carry the same picture bytes must share one file.
  EXPECT_EQ(*a.artwork_path, *b.artwork_path);
  EXPECT_EQ(fs::path(*a.artwork_path).extension(), ".png");
  EXPECT_EQ(fs::path(*c.artwork_path).extension(), ".jpg");
  // The name without its extension is 16 characters long, as in the names spelled out in
  // CoverNamesFollowTheHashAndTheType.
  EXPECT_EQ(fs::path(*a.artwork_path).stem().string().size(), 16u);
  // Three songs but two different pictures, so two files.
  EXPECT_EQ(count_files(ctx.artwork_dir), 2u);  // no temporary files left behind
  // The picture is stored byte for byte as embedded, not encoded again.
  EXPECT_EQ(orvanta::test::read_file(*a.artwork_path), orvanta::test::read_file(orvanta::test::fixture("cover.png")));
}

TEST(scanner_FileReader, ReadersMeetingOneCoverWriteItOnce) {
  // Threads saving the same two pictures at once, as the readers of one album's
  // songs do: each picture's file is written (renamed into place) once, and
  // every thread gets its path.
  TempDir tmp;
  ArtworkContext ctx(tmp / "art");
  fs::create_directories(ctx.artwork_dir);
  // Non-blocking, so that the read loop further down ends with an error once the queue is empty
  // instead of waiting for more events.
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  // Watched before the threads start, or early renames would be missed. Counting the files would
  // not be enough: a second write of the same picture replaces the first and still leaves two
  // files, while each rename gives an event of its own.
  ASSERT_GE(inotify_add_watch(fd, ctx.artwork_dir.c_str(), IN_MOVED_TO), 0);
  const std::string pictures[2] = {std::string(5000, 'a'), std::string(7000, 'b')};
  std::vector<std::optional<std::string>> paths(16);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < paths.size(); ++t) {
    // t is copied, because the loop goes on changing it while the threads run. paths already has
    // its full size and each thread writes its own element, so no lock is needed.
    threads.emplace_back([&, t] {
      const std::string& pic = pictures[t % 2];
      paths[t] = save_embedded_cover(ctx, reinterpret_cast<const unsigned char*>(pic.data()), pic.size(), "image/png");
    });
  }
  for (auto& th : threads) th.join();
  for (size_t t = 0; t < paths.size(); ++t) {
    ASSERT_TRUE(paths[t]) << t;
    // Even threads saved the first picture and odd ones the second, so thread 7 for example must
    // have the same path as thread 1.
    EXPECT_EQ(*paths[t], *paths[t % 2]) << t;
  }
  EXPECT_NE(*paths[0], *paths[1]);
  size_t renamed = 0;
  // The bytes are read as inotify_event structures below, so the buffer needs their alignment.
  alignas(inotify_event) char buf[8192];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    // Events vary in size: a fixed head followed by len bytes of file name. Stepping by the head
    // alone would land inside a name.
    for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) ++renamed;
  }
  close(fd);
  EXPECT_EQ(renamed, 2u);
  EXPECT_EQ(count_files(ctx.artwork_dir), 2u);
  // The context's note of covers being saved must be empty again once every thread is done.
  EXPECT_TRUE(ctx.covers_in_hand.empty());
}

TEST(scanner_FileReader, CoverNamesFollowTheHashAndTheType) {
  TempDir tmp;
  ArtworkContext ctx(tmp.path());
  const unsigned char abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(artwork_file_name(abc, 3, "image/png"), "4aa3e4b34416e6c9.png");
  // The same bytes give the same stem; a type without an extension of its own, such as TIFF here,
  // gets .jpg.
  EXPECT_EQ(artwork_file_name(abc, 3, "image/tiff"), "4aa3e4b34416e6c9.jpg");
  const unsigned char abd[] = {'a', 'b', 'd'};
  // Both have the same empty type and so the same extension, which leaves the one changed byte to
  // make the names differ.
  EXPECT_NE(artwork_file_name(abd, 3, ""), artwork_file_name(abc, 3, ""));
  // A picture of zero bytes is no cover, even though the pointer is valid.
  EXPECT_EQ(save_embedded_cover(ctx, abc, 0, "image/png"), std::nullopt);
  // A cover file that cannot be written gives none (its folder is a file).
  ArtworkContext broken(tmp / "not-a-folder");
  orvanta::test::write_file(tmp / "not-a-folder", "x");
  EXPECT_EQ(save_embedded_cover(broken, abc, 3, "image/png"), std::nullopt);
}

TEST(scanner_FileReader, FallsBackToNamesAndFolders) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  ArtworkContext ctx(tmp / "art");
  // None of these files has readable tags, so all values come from the path. "01 - Intro" gives
  // track 1 and title "Intro". A folder like CD1 is passed over for the album above it; directly
  // in the library it has none above, so the album is unknown and the library itself is the album
  // folder. "Disc One" does not count as such a folder and names the album. Names that are not
  // valid UTF-8 give "Untitled" and "Unknown Album".
  struct Case {
    fs::path rel;
    std::string content;
    const char* title;
    std::optional<int64_t> track;
    const char* album;
    fs::path album_folder;
  } cases[] = {
      {"Artist/Album/01 - Intro.mp3", "", "Intro", 1, "Album", "Artist/Album"},
      {"Artist/Album/CD1/02 Two.flac", "garbage bytes", "Two", 2, "Album", "Artist/Album"},
      {"Loose.ogg", std::string(2000, '\x42'), "Loose", std::nullopt, "Unknown Album", ""},
      {"CD1/7.wav", "RIFF", "7", 7, "Unknown Album", ""},
      {"Disc One/x.aac", "\xff\xf1\x50\x80", "x", std::nullopt, "Disc One", "Disc One"},
      {"Bad\xff/\xfe.m4a", "", "Untitled", std::nullopt, "Unknown Album", "Bad\xff"},
  };
  for (const auto& c : cases) {
    fs::path p = lib / c.rel;
    orvanta::test::write_file(p, c.content);
    library::ScannedSong s = read_audio_file(p, lib, ctx);
    SCOPED_TRACE(c.rel.string());
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.track_number, c.track);
    EXPECT_EQ(s.album, c.album);
    EXPECT_EQ(s.artist, "Unknown Artist");
    // An empty case folder means the library itself. It is handled apart because joining an empty
    // path would add a trailing separator and spoil the comparison.
    fs::path want = c.album_folder.empty() ? lib : lib / c.album_folder;
    // Paths on disk may hold any bytes, while the song's text must be UTF-8, so the expected path
    // goes through the same repair.
    EXPECT_EQ(s.album_folder, orvanta::text::valid_utf8(want.native()));
    // An unreadable file has no length, but its size is still filled in.
    EXPECT_EQ(s.duration, 0);
    EXPECT_EQ(s.file_size, static_cast<int64_t>(c.content.size()));
  }
}

TEST(scanner_FileReader, FolderCovers) {
  TempDir tmp;
  // The rules the cases pin down: upper and lower case do not matter, "cover" beats "front",
  // "folder" beats the small album art, and a large album art file will do when nothing better is
  // there. Hidden files, GIFs and other picture names are no covers.
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> cover;
  } cases[] = {
      {{"Cover.JPG", "back.jpg"}, "Cover.JPG"},
      {{"back.jpg"}, std::nullopt},
      {{"AlbumArtSmall.jpg", "folder.png"}, "folder.png"},
      {{"front.png", "cover.jpg"}, "cover.jpg"},
      {{"AlbumArt_{X}_Large.jpg", "notes.txt"}, "AlbumArt_{X}_Large.jpg"},
      {{".cover.jpg", "cover.gif"}, std::nullopt},
      {{"folder.webp"}, "folder.webp"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // A numbered folder per case keeps one case's pictures out of the next.
    fs::path dir = tmp / std::to_string(i++);
    for (const auto& f : c.files) orvanta::test::write_file(dir / f, "img");
    ArtworkContext ctx(tmp / "art");
    auto got = folder_artwork(ctx, dir);
    EXPECT_EQ(got, c.cover ? std::optional<std::string>((dir / *c.cover).string()) : std::nullopt) << dir;
  }
}

TEST(scanner_FileReader, FolderCoverIsRememberedForTheRun) {
  TempDir tmp;
  ArtworkContext ctx(tmp / "art");
  fs::create_directories(tmp / "A");
  // This first look finds nothing, and it is that empty answer which the context must remember.
  EXPECT_EQ(folder_artwork(ctx, tmp / "A"), std::nullopt);
  orvanta::test::write_file(tmp / "A" / "cover.jpg", "img");
  EXPECT_EQ(folder_artwork(ctx, tmp / "A"), std::nullopt);  // this run already looked
  // The memory belongs to the context and not to the artwork folder: a new one over the same
  // folder looks again and finds the cover.
  ArtworkContext next(tmp / "art");
  EXPECT_EQ(folder_artwork(next, tmp / "A"), (tmp / "A" / "cover.jpg").string());
}

TEST(scanner_FileReader, UnreadableFileStillGetsTheFolderCover) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  orvanta::test::write_file(lib / "Album" / "CD2" / "01 a.mp3", "");
  // The cover lies one level above the song's own folder: CD2 has none, so the album folder that
  // holds it is searched too.
  orvanta::test::write_file(lib / "Album" / "folder.jpg", "img");
  ArtworkContext ctx(tmp / "art");
  auto s = read_audio_file(lib / "Album" / "CD2" / "01 a.mp3", lib, ctx);
  EXPECT_EQ(s.artwork_path, (lib / "Album" / "folder.jpg").string());
}

TEST(scanner_FileReader, OpensFilesReadOnly) {
  // A read-write open would close with IN_CLOSE_WRITE and wake the folder watcher.
  TempDir tmp;
  fs::path p = tmp / "x.mp3";
  // Copied before the watch is set, as writing the copy would raise the very events the test looks
  // for.
  copy_fixture("cover.mp3", p);
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(fd, tmp.path().c_str(), IN_CLOSE_WRITE | IN_MODIFY), 0);
  ArtworkContext ctx(tmp / "art");
  // Saving the embedded cover writes into this subfolder. An inotify watch does not reach into
  // subfolders, and creating one is not among the watched events, so neither disturbs the check.
  fs::create_directories(ctx.artwork_dir);
  read_audio_file(p, tmp.path(), ctx);
  char buf[4096];
  // With the descriptor non-blocking, an empty queue makes read return -1; a single event would
  // give a positive count.
  EXPECT_LT(read(fd, buf, sizeof buf), 0);  // nothing to read
  close(fd);
}
