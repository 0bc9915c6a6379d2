// The library scan job: events and summaries, missing and removed rows, moved
// files, batches and their failures, and requests while a scan runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "lib/database.hpp"
#include "scan_test_support.hpp"
#include "scanner/audio_walk.hpp"
#include "scanner/song_refresh.hpp"
#include "support/wait.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using namespace orvanta::test;

namespace {
// Ten fixtures whose number gives the expected totals below. The album and artwork counts of the
// first-scan test also depend on which files are listed.
const char* const kFormats[] = {"tone.mp3", "cover.mp3", "tone.m4a",  "cover.m4a",  "tone.aac",
                                "tone.wav", "tone.ogg",  "tone.aiff", "cover.flac", "untagged.flac"};

// Whether the thread is in a sleep call, as SQLite's wait for a busy database is.
bool sleeping(pid_t tid) {
  // The kernel puts the number of the system call a thread is blocked in first on this line. For a
  // thread on the CPU it writes "running", which fails to parse and leaves 0, and a thread that is
  // gone leaves -1; neither is a sleep call.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  in >> number;
  // Which of the two calls a sleep ends up in depends on the C library, so both count.
  return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

// Empty files are cheap and still get a row each, which suits tests that care about numbers alone.
// The names run from 0.mp3 upwards, so a second call with a larger `n` rewrites the first files
// and adds the rest.
void make_empty_files(const fs::path& dir, int n) {
  fs::create_directories(dir);
  for (int i = 0; i < n; ++i) write_file(dir / (std::to_string(i) + ".mp3"), "");
}
}  // namespace

// Having no folders is a valid state and ends in a normal summary, unlike having folders of which
// none exists. Just the first two events are compared, which leaves room for events of work that
// follows the scan.
TEST(scanner_ScanJob, EmptyFolderListFinishesWithZeros) {
  ScanApp app(true);
  app.scan();
  auto names = app.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "scan-finished");
  EXPECT_EQ(names[1], "library-changed");
  EXPECT_EQ(app.last("scan-finished"), summary(0, 0, 0, 0, 0));
  EXPECT_FALSE(scanner::scan_job(app.state()).running.load());
  EXPECT_FALSE(loudness::loudness_job(app.state()).running.load());  // it ran after the scan and ended
}

// With every listed folder gone the run ends in an error that names the first of them. No summary
// is sent, yet "library-changed" still closes the run.
TEST(scanner_ScanJob, NoFolderOnDiskIsAnError) {
  ScanApp app;
  app.set_folders({(app.dir() / "gone").string(), (app.dir() / "also-gone").string()});
  app.scan();
  EXPECT_THAT(app.names(), ::testing::ElementsAre("scan-error", "library-changed"));
  EXPECT_EQ(app.last("scan-error"), Json("Music folder not found: " + (app.dir() / "gone").string()));
}

TEST(scanner_ScanJob, FirstScanThenUnchangedRescan) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  for (const char* f : kFormats) copy_fixture(f, lib / "Album" / f);
  write_file(lib / "Album" / "notes.txt", "not audio");
  app.set_folders({lib.string()});
  app.scan();
  const int64_t n = std::size(kFormats);
  EXPECT_EQ(app.last("scan-finished"), summary(n, 0, 0, 0, n));
  // Ten files fit in one batch, so reading reports its start and its end and nothing between. The
  // text file is not in the total.
  EXPECT_THAT(app.payloads("scan-progress"),
              ::testing::ElementsAre(progress("discovering", 0, 0), progress("reading", 0, n),
                                     progress("reading", n, n), progress("finishing", n, n)));
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs_fts"), n);
  // Each song's full-text row is its own, though a batch writes them after its other rows.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs s JOIN songs_fts f ON f.rowid = s.id\n"
                      "WHERE f.title = s.title AND f.album = (SELECT name FROM albums WHERE id = s.album_id)\n"
                      "  AND f.artist LIKE s.artist || '%' AND f.genre = COALESCE((SELECT name FROM genres\n"
                      "  WHERE id = s.genre_id), '')"),
            n);
  // Fixture Band's album; the WAV (no album artist) and the untagged file by their folder.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM albums"), 3);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM albums WHERE artwork_path IS NOT NULL"), 1);

  app.events().clear();
  app.scan();
  // Files whose rows are up to date count in the total but as neither added nor updated, and
  // "reading 0 of 0" shows that none of them was opened for its tags again.
  EXPECT_EQ(app.last("scan-finished"), summary(0, 0, 0, 0, n));
  EXPECT_THAT(
      app.payloads("scan-progress"),
      ::testing::ElementsAre(progress("discovering", 0, 0), progress("reading", 0, 0), progress("finishing", 0, 0)));
}

// Six events are expected: discovering, reading at 0, one after each batch at 250, 500 and 600,
// and finishing. The last batch is the short one, with 100 files.
TEST(scanner_ScanJob, ReadsInBatchesOf250) {
  ScanApp app;
  make_empty_files(app.dir() / "lib", 600);
  app.set_folders({(app.dir() / "lib").string()});
  app.scan();
  auto p = app.payloads("scan-progress");
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[1], progress("reading", 0, 600));
  EXPECT_EQ(p[2], progress("reading", 250, 600));
  EXPECT_EQ(p[3], progress("reading", 500, 600));
  EXPECT_EQ(p[4], progress("reading", 600, 600));
  EXPECT_EQ(p[5], progress("finishing", 600, 600));
  EXPECT_EQ(app.last("scan-finished"), summary(600, 0, 0, 0, 600));
}

TEST(scanner_ScanJob, ErrorInThirdBatchKeepsTheFirstTwo) {
  ScanApp app;
  make_empty_files(app.dir() / "lib", 760);
  app.set_folders({(app.dir() / "lib").string()});
  {
    // The trigger fails the first insert that finds 500 rows, which is the first of the third
    // batch. SQLite's abs() raises "integer overflow" for the smallest 64-bit integer because it
    // has no positive counterpart. The block gives the connection back before the scan starts.
    auto conn = app.state().db.lock();
    conn->exec(
        "CREATE TRIGGER boom BEFORE INSERT ON songs WHEN (SELECT COUNT(*) FROM songs) >= 500 "
        "BEGIN SELECT abs(-9223372036854775808); END");
  }
  app.scan();
  EXPECT_EQ(app.last("scan-error"), Json("integer overflow"));
  EXPECT_EQ(app.names().back(), "library-changed");
  // Each batch is kept on its own: the two finished ones stay and the third leaves nothing behind.
  // The next scan then adds just the missing 760 - 500 = 260.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 500);
  EXPECT_FALSE(scanner::scan_job(app.state()).running.load());
  {
    auto conn = app.state().db.lock();
    conn->exec("DROP TRIGGER boom");
  }
  app.events().clear();
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(260, 0, 0, 0, 760));
}

TEST(scanner_ScanJob, UnpluggedFolderMarksMissingAndRemovedFolderDeletes) {
  ScanApp app;
  fs::path a = app.dir() / "A", b = app.dir() / "B";
  copy_fixture("tone.mp3", a / "1.mp3");
  copy_fixture("tone.ogg", a / "2.ogg");
  copy_fixture("tone.m4a", b / "3.m4a");
  app.set_folders({a.string(), b.string()});
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(3, 0, 0, 0, 3));

  // The arguments of `summary` are added, updated, newly missing, removed and total. With B gone
  // while A is still there, its one song is marked missing and leaves the total, but its row
  // stays.
  fs::rename(b, app.dir() / "B-unplugged");
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(0, 0, 1, 0, 2));
  app.scan();  // counted once
  EXPECT_EQ(app.last("scan-finished"), summary(0, 0, 0, 0, 2));

  // The run fails before it removes anything, so A's two rows outlive it although A has left the
  // list. They go in the next run that finds a folder, which is why that one reports two removed.
  app.set_folders({b.string()});  // A leaves the list; B is still unplugged
  app.scan();
  EXPECT_EQ(app.last("scan-error"), Json("Music folder not found: " + b.string()));
  fs::rename(app.dir() / "B-unplugged", b);
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(0, 1, 0, 2, 1));  // the missing song is back
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs_fts"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE missing = 1"), 0);
}

// Missing rows are kept while they lie under a library folder, however their
// path is spelled, and removed outside; a missing row whose file is back is read.
TEST(scanner_ScanJob, MissingRowsUnderAndOutsideTheFolders) {
  ScanApp app;
  const std::string lib = (app.dir() / "lib").string(), other = (app.dir() / "other").string();
  copy_fixture("tone.mp3", app.dir() / "lib" / "here.mp3");
  copy_fixture("tone.ogg", app.dir() / "other" / "back.ogg");
  // The folder is stored with two extra slashes, while most of the rows below it are spelled
  // without them. Keeping or removing a row must go by containment and not by comparing the start
  // of the text.
  app.set_folders({lib + "//", other});
  struct Row {
    std::string path;
    bool kept;
  } rows[] = {
      {lib + "/gone.mp3", true},
      {lib + "//odd/./gone.mp3", true},
      {lib, true},
      {other + "/a/gone.mp3", true},
      {lib + "2/gone.mp3", false},
      {lib + " x/gone.mp3", false},
      {app.dir().string() + "/x.mp3", false},
      {"/elsewhere/gone.mp3", false},
      {"relative.mp3", false},
      {other + "/back.ogg", true},
  };
  {
    auto conn = app.state().db.lock();
    auto st = conn->prepare(
        "INSERT INTO songs (path, title, artist, file_size, file_mtime, date_added, missing) VALUES (?1, 't', 'a', 1, "
        "1, 0, 1)");
    // The prepared statement is used again for each row, and SQLite refuses new bindings until it
    // has been reset.
    for (const Row& r : rows) {
      st.bind_values(r.path);
      st.exec();
      st.reset();
    }
  }
  app.scan();
  // One added is here.mp3, one updated is back.ogg, and five removed are the rows with `kept`
  // false. The total of two counts present files, so the four rows that stay missing are not in
  // it.
  EXPECT_EQ(app.last("scan-finished"), summary(1, 1, 0, 5, 2));
  for (const Row& r : rows) {
    auto conn = app.state().db.lock();
    auto st = conn->prepare("SELECT missing FROM songs WHERE path = ?1");
    st.bind_values(r.path);
    // `step` is true when a row came back, so this one comparison checks both the rows that must
    // be kept and those that must be gone.
    ASSERT_EQ(st.step(), r.kept) << r.path;
    if (r.kept) {
      EXPECT_EQ(st.get_i64(0), r.path == other + "/back.ogg" ? 0 : 1) << r.path;
    }
  }
  // A second run must find nothing left to do, or missing rows would be counted or removed again
  // at every scan.
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(0, 0, 0, 0, 2));
}

TEST(scanner_ScanJob, FileMovedToANewFolderKeepsItsRow) {
  ScanApp app;
  fs::path a = app.dir() / "Old", b = app.dir() / "New";
  copy_fixture("cover.flac", a / "song.flac");
  app.set_folders({a.string()});
  app.scan();
  int64_t id = app.count("SELECT id FROM songs");
  {
    auto conn = app.state().db.lock();
    conn->exec("UPDATE songs SET favorite = 1, rating = 4, play_count = 7");
    conn->exec("INSERT INTO playlists (name, created_at) VALUES ('P', 0)");
    conn->prepare("INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES (1, ?1, 0)")
        .bind_values(id)
        .exec();
  }
  fs::create_directories(b);
  fs::rename(a / "song.flac", b / "moved.flac");
  // The old folder leaves the list in the same step as the new one enters it. The row is then
  // outside every library folder and due for removal, so the moved file has to claim it first;
  // otherwise the favorite, the rating and the playlist entry would go with it.
  app.set_folders({b.string()});
  app.scan();
  // A move counts as one update, not as one song added and one removed.
  EXPECT_EQ(app.last("scan-finished"), summary(0, 1, 0, 0, 1));
  EXPECT_EQ(app.count("SELECT id FROM songs"), id);
  // 1 + 4 + 7 = 12 shows in one query that the favorite mark, rating and play count all survived.
  EXPECT_EQ(app.count("SELECT favorite + rating + play_count FROM songs"), 12);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM playlist_songs"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/New/moved.flac'"), 1);
}

TEST(scanner_ScanJob, MovedFileLookupUsesAnIndex) {
  ScanApp app;
  app.set_folders({app.dir().string()});
  app.scan();
  db::Connection conn = open_database(app.state().db_path.string());
  // A moved file is recognised by size, title and a duration less than a second apart, among
  // missing rows. Without an index on the first two columns each such lookup would read the whole
  // song table.
  auto st = conn.prepare(
      "EXPLAIN QUERY PLAN SELECT id FROM songs WHERE missing = 1 AND file_size = ?1 AND title = ?2\n"
      "         AND abs(duration - ?3) < 1 LIMIT 1");
  std::string plan;
  while (st.step()) plan += st.get_text(3) + "\n";
  // Column 3 of EXPLAIN QUERY PLAN is the readable detail. Both columns have to appear as equality
  // terms, since an index used for `missing` alone would still visit all missing rows.
  EXPECT_THAT(plan, ::testing::HasSubstr("(missing=? AND file_size=?)"));
}

TEST(scanner_ScanJob, DiscoveryFollowsTheRules) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  for (const char* f : {"a/Song.MP3", "a/b.FlAc", "a/.hidden.mp3", "a/notes.txt", "a/mp3", ".h/x.mp3", "a/.h/y.ogg"})
    write_file(lib / f, "");
  // Links below the library folder are not followed, neither to files nor to folders. That keeps
  // "loop" from sending the walk round for ever and keeps Song.MP3 from being found twice.
  fs::create_symlink(lib / "a" / "Song.MP3", lib / "link.mp3");
  fs::create_directory_symlink(lib / "a", lib / "dirlink");
  fs::create_directory_symlink(lib, lib / "a" / "loop");
  fs::create_symlink(lib / "nowhere.mp3", lib / "dangling.mp3");
  fs::create_directory_symlink(lib, tmp / "libAlias");
  write_file(tmp / ".hiddenlib" / "z.mp3", "");

  // Sorted because a directory is listed in no fixed order.
  auto names = [](std::vector<fs::path> v) {
    std::vector<std::string> out;
    for (auto& p : v) out.push_back(p.filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_THAT(names(scanner::collect_audio_files(lib)), ::testing::ElementsAre("Song.MP3", "b.FlAc"));
  // A library folder that is itself a link is walked; the rule against links starts below it. A
  // hidden folder given directly yields nothing.
  EXPECT_THAT(names(scanner::collect_audio_files(tmp / "libAlias")), ::testing::ElementsAre("Song.MP3", "b.FlAc"));
  EXPECT_TRUE(scanner::collect_audio_files(tmp / ".hiddenlib").empty());
  // A folder that does not exist and a file given in place of a folder add nothing and do not stop
  // the others, so the two songs of `lib` are all that is found.
  EXPECT_EQ(
      scanner::discover_audio_files({(tmp / "none").string(), (lib / "a" / "Song.MP3").string(), lib.string()}).size(),
      2u);
}

TEST(scanner_ScanJob, DiscoveryRemovesOnlyTheCopiesAKilledSaveLeft) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  const char* removed[] = {".orvanta-0123456789.mp3", "a/.orvanta-abcdefghij.flac", "a/b/.orvanta-zzzzzzzzzz"};
  // Each name breaks one condition of the leftover rule, apart from Song.mp3, an ordinary song,
  // and the last, whose name fits but whose hidden folder is not walked.
  const char* kept[] = {"a/Song.mp3",
                        ".orvanta-012345678.mp3",
                        "a/.orvanta-ABCDEFGHIJ.mp3",
                        ".orvanta-0123456789.tar.gz",
                        "a/x.orvanta-0123456789.mp3",
                        ".h/.orvanta-0123456789.mp3"};
  for (const char* f : removed) write_file(lib / f, "copy");
  for (const char* f : kept) write_file(lib / f, "keep");
  fs::create_directories(lib / ".orvanta-dddddddddd.mp3" / "inside");  // a folder of that name stays
  write_file(tmp / "outside.mp3", "target");
  fs::create_symlink(tmp / "outside.mp3", lib / ".orvanta-llllllllll.mp3");  // a link stays, and its target

  std::vector<std::string> found;
  // Discovery itself deletes the leftovers as it walks, so this call is both the search and the
  // cleaning under test.
  for (const auto& p : scanner::discover_audio_files({lib.string()})) found.push_back(fs::path(p).filename().string());
  std::sort(found.begin(), found.end());
  EXPECT_THAT(found, ::testing::ElementsAre("Song.mp3", "x.orvanta-0123456789.mp3"));
  // `symlink_status` looks at the entry itself instead of following it, so a link left in its
  // place would also be noticed.
  for (const char* f : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(lib / f))) << f;
  for (const char* f : kept) EXPECT_EQ(read_file(lib / f), "keep") << f;
  EXPECT_TRUE(fs::is_directory(lib / ".orvanta-dddddddddd.mp3" / "inside"));
  EXPECT_TRUE(fs::is_symlink(lib / ".orvanta-llllllllll.mp3"));
  EXPECT_EQ(read_file(tmp / "outside.mp3"), "target");
}

// The paths found are spelled as the folder joined with the names below it,
// whatever the folder's spelling, since rows are matched by their text.
TEST(scanner_ScanJob, DiscoveredPathsJoinTheFolderAsWritten) {
  TempDir tmp;
  write_file(tmp.path() / "lib" / "a" / "x.mp3", "");
  write_file(tmp.path() / "lib" / "notes.txt", "");
  const std::string lib = (tmp.path() / "lib").string();
  for (const std::string& folder : {lib, lib + "/", lib + "//", lib + "/./a/.."}) {
    EXPECT_THAT(scanner::discover_audio_files({folder}),
                ::testing::ElementsAre((fs::path(folder) / "a" / "x.mp3").string()))
        << folder;
  }
  // A folder listed twice gives its files twice: discovery does not drop duplicates, so whoever
  // uses the list has to cope with repeated paths.
  EXPECT_THAT(scanner::discover_audio_files({lib + "/a", lib + "/gone", lib + "/a"}),
              ::testing::ElementsAre(lib + "/a/x.mp3", lib + "/a/x.mp3"));
}

TEST(scanner_ScanJob, BadFilesAndNamesDoNotStopTheScan) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  write_file(lib / "zero.mp3", "");
  std::string mp3 = read_file(fixture("tone.mp3"));
  write_file(lib / "truncated.mp3", mp3.substr(0, mp3.size() / 3));
  std::string flac = read_file(fixture("cover.flac"));
  write_file(lib / "truncated.flac", flac.substr(0, 200));
  std::string noise;
  // Repeatable noise rather than random bytes, so a failure can be reproduced.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 7919) % 251);
  for (const char* f : {"noise.m4a", "noise.ogg", "noise.wav", "noise.aiff", "noise.aac", "noise.flac"})
    write_file(lib / f, noise);
  write_file(lib / "line\nbreak.mp3", "");
  write_file(lib / "bad\xff.mp3", "");
  write_file(lib / "bad\xfe.mp3", "x");  // the same path text as bad\xff.mp3
  fs::create_directory_symlink(lib, lib / "loop");
  fs::create_symlink(lib / "nowhere.mp3", lib / "dangling.mp3");
  app.set_folders({lib.string()});

  testing::internal::CaptureStderr();
  app.scan();
  std::string err = testing::internal::GetCapturedStderr();
  // 12 files found; the second of the two names that read alike cannot have a row.
  EXPECT_EQ(app.last("scan-finished"), summary(11, 0, 0, 0, 11));
  // One line for the whole run: the damaged files are not reported, because they still get rows,
  // with titles from their names where the tags give none. Just the name that has no row of its
  // own is logged, its bad byte shown as U+FFFD.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, ::testing::StartsWith("scan: \"" + lib.string() + "/bad\xEF\xBF\xBD.mp3\": "));
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE duration = 0"), 10);  // TagLib measures the truncated MP3
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE title = 'line\nbreak'"), 1);
}

// A song whose path is longer than the system allows could be listed but never
// played, tagged or exported: the scan leaves it out and names it.
TEST(scanner_ScanJob, APathTooLongForTheSystemIsLeftOutAndNamed) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  copy_fixture("tone.mp3", lib / "short.mp3");
  // 4100 bytes is past the 4095 that fit, while each folder on the way is short enough to be made
  // and walked.
  LongPathFile deep("tone.ogg", lib, 4100);
  ASSERT_EQ(deep.path().size(), 4100u);
  app.set_folders({lib.string()});
  app.scan();
  // Here "scan-error" is a notice and not the end of the run: it comes after the four progress
  // events and right before the summary, and the short song is added as usual.
  EXPECT_THAT(app.names(), ::testing::ElementsAre("scan-progress", "scan-progress", "scan-progress", "scan-progress",
                                                  "scan-error", "scan-finished", "library-changed"));
  EXPECT_EQ(app.last("scan-error"),
            "Left out of the library, its path is longer than the system allows: " + deep.path().substr(0, 40) +
                "\u2026" + deep.path().substr(deep.path().size() - 80));
  EXPECT_EQ(app.last("scan-finished"), summary(1, 0, 0, 0, 1));
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%.ogg'"), 0);
}

TEST(scanner_ScanJob, MissingSongBackWithTheSameStampIsReread) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  copy_fixture("tone.ogg", lib / "x.ogg");
  app.set_folders({lib.string()});
  app.scan();
  // A rename keeps size and modification time, so on its return the file matches its row exactly.
  // The check for unchanged files alone would skip it and leave it missing for ever; the missing
  // flag has to force a new read.
  fs::rename(lib / "x.ogg", app.dir() / "x.ogg");
  app.scan();
  EXPECT_EQ(app.count("SELECT missing FROM songs"), 1);
  fs::rename(app.dir() / "x.ogg", lib / "x.ogg");
  app.scan();
  EXPECT_EQ(app.last("scan-finished"), summary(0, 1, 0, 0, 1));
  EXPECT_EQ(app.count("SELECT missing FROM songs"), 0);
}

TEST(scanner_ScanJob, RequestsWhileAScanRuns) {
  ScanApp app;
  make_empty_files(app.dir() / "lib", 3);
  app.set_folders({(app.dir() / "lib").string()});
  {
    // Holding the lock keeps the first scan from getting anywhere, so the second request is sure
    // to arrive while it runs. `running` must already be true when the start call returns, not
    // just once the scan has the lock.
    std::lock_guard hold(app.state().scan_lock);  // the scan waits for this
    scanner::start_library_scan(app.state());
    EXPECT_TRUE(scanner::scan_job(app.state()).running.load());
    scanner::start_library_scan(app.state());  // dropped
  }
  app.wait();
  EXPECT_EQ(app.payloads("scan-finished").size(), 1u);

  // A folder added after the running scan read the list: one more run follows.
  app.events().clear();
  make_empty_files(app.dir() / "lib", 600);
  make_empty_files(app.dir() / "lib2", 2);
  // The hook keeps a reference to this gate, and locals are destroyed in reverse order, so the
  // gate goes before `app`. The wait for the jobs further down has to come before the end of the
  // test.
  Gate read_the_list;  // the running scan stands here, past reading the folder list
  app.events().before_record = [&](const std::string& event, const Json& payload) {
    if (event == "scan-progress" && payload["phase"] == "discovering") read_the_list.arrive_and_wait();
  };
  scanner::start_library_scan(app.state());
  ASSERT_TRUE(read_the_list.wait_arrived());
  app.set_folders({(app.dir() / "lib").string(), (app.dir() / "lib2").string()});
  // Unlike a plain start, which is dropped while a scan runs, this one is remembered and leads to
  // another run afterwards. The new folder list must be set first, since that later run reads it.
  scanner::start_library_scan_again(app.state());
  read_the_list.open();
  app.wait();
  auto finished = app.payloads("scan-finished");
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished.front()["total"], 600);  // the run that was going when the folder came
  EXPECT_EQ(finished.back()["total"], 602);
}

TEST(scanner_ScanJob, AStopEndsTheWaitForTheScanLock) {
  ScanApp app;
  make_empty_files(app.dir() / "lib", 3);
  app.set_folders({(app.dir() / "lib").string()});
  app.state().scan_lock.lock();  // a batch of tag saves or of the watcher holds it
  scanner::start_library_scan(app.state());
  // Stopping before the scan has queued for the lock would test an early exit and not the end of a
  // wait.
  ASSERT_TRUE(wait_until([&] { return app.state().scan_lock.waiting() == 1; }));
  app.state().request_stop();
  // The result is stored and checked after the unlock: a failing ASSERT leaves the test at once,
  // and the lock would then still be held.
  const bool ended = app.state().jobs.wait_idle(kWaitLimit);
  app.state().scan_lock.unlock();
  ASSERT_TRUE(ended) << "the scan kept waiting";
  app.wait();
  // It ended without a run: no events, nothing read, and no scan marked running.
  EXPECT_TRUE(app.names().empty());
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 0);
  EXPECT_FALSE(scanner::scan_job(app.state()).running.load());
}

TEST(scanner_ScanJob, AStopDuringTheWalkEndsTheScan) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  for (const char* f : kFormats) copy_fixture(f, lib / f);
  app.set_folders({lib.string()});
  // The stop arrives as the walk begins; the walk gives way before reading a file.
  EXPECT_THROW(scanner::run_library_scan(app.state(),
                                         [&](const scanner::ScanProgress& p) {
                                           if (p.phase == "discovering") app.state().request_stop();
                                         }),
               JobStopped);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 0);
  EXPECT_TRUE(app.state().scan_lock.try_lock()) << "the scan lock was kept";
  // The successful try_lock above took the lock, so it has to be given back.
  app.state().scan_lock.unlock();
}

TEST(scanner_ScanJob, WaitsForAnotherWriterInsteadOfFailing) {
  ScanApp app;
  make_empty_files(app.dir() / "lib", 5);
  app.set_folders({(app.dir() / "lib").string()});
  db::Connection other = open_database(app.state().db_path.string());
  // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
  other.exec("BEGIN IMMEDIATE");
  other.exec("INSERT INTO settings (key, value) VALUES ('x', 'y')");
  // The scan's thread, known from its first event; past that it reads, which
  // another writer does not hold up, then waits for the write lock.
  std::atomic<pid_t> scan_thread{0};
  app.events().before_record = [&](const std::string& event, const Json&) {
    if (event == "scan-progress" && scan_thread == 0) scan_thread = ::gettid();
  };
  scanner::start_library_scan(app.state());
  // A sleeping scan thread is the sign that it has met the lock and is in SQLite's busy wait.
  // Committing earlier could let the scan through without any conflict, and the test would prove
  // nothing.
  ASSERT_TRUE(wait_until([&] { return scan_thread != 0 && sleeping(scan_thread); })) << "the scan never waited";
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 0);
  other.exec("COMMIT");
  app.wait();
  EXPECT_EQ(app.last("scan-finished"), summary(5, 0, 0, 0, 5));
}

// A refresh after a tag save reads the song's rows, then writes them: while
// another connection writes, it waits for the write lock instead of failing
// with "database is locked" once that writer commits.
TEST(scanner_ScanJob, ARefreshWaitsForAnotherWriterInsteadOfFailing) {
  ScanApp app;
  fs::path song = app.dir() / "lib" / "tone.mp3";
  copy_fixture("tone.mp3", song);
  app.set_folders({(app.dir() / "lib").string()});
  app.scan();
  const int64_t id = app.count("SELECT id FROM songs");
  db::Connection other = open_database(app.state().db_path.string());
  other.exec("BEGIN IMMEDIATE");
  other.exec("INSERT INTO settings (key, value) VALUES ('x', 'y')");
  std::atomic<pid_t> refresher{0};
  std::atomic<bool> ended{false};
  // A plain string is enough: the refresh thread writes it and this thread reads it after the
  // join.
  std::string failure;
  std::thread refresh([&] {
    refresher = ::gettid();
    // An exception that leaves a thread's function ends the whole process, so it is caught and its
    // text carried out.
    try {
      scanner::refresh_songs(app.state(), {{id, song.string()}});
    } catch (const std::exception& e) {
      failure = e.what();
    }
    ended = true;
  });
  // `ended` also stops the wait, so a refresh that fails at once does not use up the time limit.
  // The result is checked after the join, because leaving the test with the thread still joinable
  // would end the process.
  const bool waited = wait_until([&] { return ended || (refresher != 0 && sleeping(refresher)); });
  other.exec("COMMIT");
  refresh.join();
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(waited);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 1);
}
