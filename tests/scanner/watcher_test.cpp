// The debouncer, the inotify tree's rules, and the folder watcher end to end
// with a short debounce.
#include "scanner/watcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>

#include "app/setup.hpp"
#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "scan_test_support.hpp"
#include "scanner/debouncer.hpp"
#include "scanner/folder_watcher.hpp"
#include "scanner/ingest.hpp"
#include "scanner/inotify_tree.hpp"
#include "scanner/read_ahead.hpp"
#include "support/wait.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;
using scanner::Debouncer;

namespace {

scanner::InotifyTree::Changes drain_changes(scanner::InotifyTree& tree) {
  scanner::InotifyTree::Changes ch;
  alignas(alignof(inotify_event)) char buf[65536];
  for (;;) {
    ssize_t n = read(tree.fd(), buf, sizeof buf);
    if (n <= 0) break;
    tree.process(buf, static_cast<size_t>(n), ch);
  }
  std::sort(ch.paths.begin(), ch.paths.end());
  ch.paths.erase(std::unique(ch.paths.begin(), ch.paths.end()), ch.paths.end());
  return ch;
}

std::vector<std::string> drain(scanner::InotifyTree& tree) { return drain_changes(tree).paths; }

}  // namespace

TEST(scanner_Debouncer, FoldsBurstsAndDeliversDuePathsTogether) {
  Debouncer d(2s);
  auto t0 = Debouncer::Clock::time_point{} + 100s;
  EXPECT_FALSE(d.next_due());
  d.add("/a", t0);
  d.add("/b", t0 + 500ms);
  d.add("/a", t0 + 1s);  // a burst on /a pushes it back
  EXPECT_EQ(d.next_due(), t0 + 2500ms);
  EXPECT_TRUE(d.take_due(t0 + 2400ms).empty());
  EXPECT_THAT(d.take_due(t0 + 2500ms).paths, ::testing::ElementsAre("/b"));
  EXPECT_THAT(d.take_due(t0 + 3s).paths, ::testing::ElementsAre("/a"));
  d.add("/c", t0 + 10s);
  d.add("/d", t0 + 10s);
  d.add_overflow(t0 + 10s);
  auto due = d.take_due(t0 + 12s);
  EXPECT_THAT(due.paths, ::testing::ElementsAre("/c", "/d"));
  EXPECT_TRUE(due.overflow);
  EXPECT_FALSE(d.next_due());
}

TEST(scanner_InotifyTree, FollowsTheScanRules) {
  TempDir tmp;
  fs::path lib = tmp / "lib";
  fs::create_directories(lib / "A" / "deep");
  fs::create_directories(lib / ".hidden");
  fs::create_directories(tmp / "outside");
  fs::create_directory_symlink(tmp / "outside", lib / "link");
  scanner::InotifyTree tree;
  tree.add_root(lib.string());
  EXPECT_EQ(tree.watch_count(), 3u);  // lib, A, A/deep; not .hidden nor the link

  write_file(lib / ".hidden" / "x.mp3", "");
  write_file(tmp / "outside" / "y.mp3", "");
  EXPECT_TRUE(drain(tree).empty());

  // A new folder is watched at once; a renamed one keeps its watch under the new name.
  fs::create_directories(lib / "New" / "Sub");
  drain(tree);
  write_file(lib / "New" / "Sub" / "n.mp3", "");
  EXPECT_THAT(drain(tree), ::testing::Contains((lib / "New" / "Sub" / "n.mp3").string()));
  fs::rename(lib / "A", lib / "B");
  EXPECT_THAT(drain(tree), ::testing::ElementsAre((lib / "A").string(), (lib / "B").string()));
  write_file(lib / "B" / "deep" / "z.mp3", "");
  EXPECT_THAT(drain(tree), ::testing::ElementsAre((lib / "B" / "deep" / "z.mp3").string()));
  // Moved in from outside: watched; moved out: forgotten.
  fs::create_directories(tmp / "incoming" / "d");
  fs::rename(tmp / "incoming", lib / "incoming");
  drain(tree);
  write_file(lib / "incoming" / "d" / "i.mp3", "");
  EXPECT_THAT(drain(tree), ::testing::ElementsAre((lib / "incoming" / "d" / "i.mp3").string()));
  size_t before = tree.watch_count();
  fs::rename(lib / "incoming", tmp / "gone");
  drain(tree);
  EXPECT_EQ(tree.watch_count(), before - 2);
  write_file(tmp / "gone" / "d" / "j.mp3", "");
  EXPECT_TRUE(drain(tree).empty());
}

// A library folder that goes away and comes back is watched again, whichever
// way it went and came: a file made in it afterwards is seen.
TEST(scanner_InotifyTree, WatchesALibraryFolderAgainWhenItComesBack) {
  using Step = std::function<void(const fs::path& tmp, const fs::path& root)>;
  struct Case {
    const char* name;
    const char* root;  // below the temporary folder
    Step away;         // none: not there when watching began
    Step back;
  };
  const Case cases[] = {
      {"deleted and made again", "lib", [](auto&, auto& root) { fs::remove_all(root); },
       [](auto&, auto& root) { fs::create_directories(root / "Album"); }},
      {"its parent deleted, made again with its parents", "drive/Music",
       [](auto& tmp, auto&) { fs::remove_all(tmp / "drive"); },
       [](auto&, auto& root) { fs::create_directories(root / "Album"); }},
      {"moved away, a restored copy moved in", "lib", [](auto& tmp, auto& root) { fs::rename(root, tmp / "old"); },
       [](auto& tmp, auto& root) {
         fs::create_directories(tmp / "backup" / "Album");
         fs::rename(tmp / "backup", root);
       }},
      {"not there when watching began", "later/lib", nullptr,
       [](auto&, auto& root) { fs::create_directories(root / "Album"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    fs::path root = tmp / c.root;
    if (c.away) fs::create_directories(root / "Album");
    scanner::InotifyTree tree;
    tree.add_root(root.string());
    if (c.away) {
      ASSERT_EQ(tree.roots_watched(), 1u);
      c.away(tmp.path(), root);
      EXPECT_THAT(drain(tree), ::testing::Contains(root.string()));
      if (fs::exists(tmp / "old")) {
        write_file(tmp / "old" / "Album" / "stale.mp3", "");  // where the folder went: no longer watched
        EXPECT_TRUE(drain(tree).empty());
      }
    }
    EXPECT_EQ(tree.roots_watched(), 0u);
    c.back(tmp.path(), root);
    auto back = drain_changes(tree);
    EXPECT_TRUE(back.overflow) << "its return was not reported as a time of unknown changes";
    EXPECT_EQ(tree.roots_watched(), 1u);
    write_file(root / "Album" / "new.mp3", "");
    EXPECT_THAT(drain(tree), ::testing::Contains((root / "Album" / "new.mp3").string()));
  }
}

// A path that leads to another folder without any event (a drive mounted over
// the folder, a linked folder pointed elsewhere) is found by a recheck.
TEST(scanner_InotifyTree, ARecheckWatchesWhatTheFolderPathLeadsToNow) {
  TempDir tmp;
  fs::create_directories(tmp / "A");
  fs::create_directories(tmp / "B" / "Album");
  fs::path root = tmp / "lib";
  fs::create_directory_symlink(tmp / "A", root);
  scanner::InotifyTree tree;
  tree.add_root(root.string());
  scanner::InotifyTree::Changes none;
  tree.recheck_roots(none);
  EXPECT_TRUE(none.paths.empty());
  EXPECT_FALSE(none.overflow);

  fs::create_directory_symlink(tmp / "B", tmp / "lib.new");
  fs::rename(tmp / "lib.new", root);
  EXPECT_TRUE(drain(tree).empty());
  scanner::InotifyTree::Changes ch;
  tree.recheck_roots(ch);
  EXPECT_TRUE(ch.overflow);
  write_file(tmp / "A" / "old.mp3", "");
  write_file(root / "Album" / "new.mp3", "");
  EXPECT_THAT(drain(tree), ::testing::ElementsAre((root / "Album" / "new.mp3").string()));

  // Gone without an event: reported, and watched again once it is back.
  fs::remove(root);
  scanner::InotifyTree::Changes gone;
  tree.recheck_roots(gone);
  EXPECT_THAT(gone.paths, ::testing::ElementsAre(root.string()));
  EXPECT_EQ(tree.roots_watched(), 0u);
  fs::create_directory_symlink(tmp / "A", root);
  EXPECT_TRUE(drain_changes(tree).overflow);
  EXPECT_EQ(tree.roots_watched(), 1u);
}

class WatchApp : public ScanApp {
 public:
  WatchApp() {
    lib = dir() / "lib";
    fs::create_directories(lib);
    set_folders({lib.string()});
  }
  ~WatchApp() {
    auto field = state().parts.of<scanner::FolderWatcher>().lock();
    field->reset();
  }
  void start() { scanner::start_folder_watcher(state(), 100ms); }
  bool watching() { return static_cast<bool>(*state().parts.of<scanner::FolderWatcher>().lock()); }
  bool changed_soon(size_t before) { return events().wait_for("library-changed", before + 1); }
  // Whether a watcher batch stands waiting for scan_lock, as it does behind a scan.
  bool batch_waits() {
    return wait_until([&] { return state().scan_lock.waiting() == 1; });
  }
  fs::path lib;
};

TEST(scanner_FolderWatcher, KeepsTheLibraryCurrent) {
  WatchApp app;
  copy_fixture("tone.mp3", app.lib / "Old" / "keep.mp3");
  app.scan();
  app.start();
  ASSERT_TRUE(app.watching());

  // A new album folder: its files are read, hidden ones are not.
  fs::create_directories(app.dir() / "stage" / "Album" / ".trash");
  copy_fixture("tone.ogg", app.dir() / "stage" / "Album" / "1.ogg");
  copy_fixture("cover.flac", app.dir() / "stage" / "Album" / "2.flac");
  copy_fixture("tone.mp3", app.dir() / "stage" / "Album" / ".trash" / "3.mp3");
  fs::rename(app.dir() / "stage" / "Album", app.lib / "Album");
  ASSERT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE missing = 0") == 3; }));
  EXPECT_EQ(app.payloads("scan-progress").size(), 4u);  // only the first scan's

  // A renamed file keeps its row; a deleted folder marks its songs missing.
  int64_t id = app.count("SELECT id FROM songs WHERE path LIKE '%/1.ogg'");
  fs::rename(app.lib / "Album" / "1.ogg", app.lib / "Album" / "one.ogg");
  ASSERT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/one.ogg'") == 1; }));
  EXPECT_EQ(app.count("SELECT id FROM songs WHERE path LIKE '%/one.ogg' AND missing = 0"), id);

  fs::create_directories(app.lib / "Album 2");
  copy_fixture("tone.m4a", app.lib / "Album 2" / "x.m4a");
  ASSERT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/x.m4a'") == 1; }));
  size_t n = app.events().count("library-changed");
  fs::remove_all(app.lib / "Album");
  ASSERT_TRUE(app.changed_soon(n));
  EXPECT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE missing = 1") == 2; }));
  EXPECT_EQ(app.count("SELECT missing FROM songs WHERE path LIKE '%/Album 2/x.m4a'"), 0);
}

TEST(scanner_FolderWatcher, QuietChangesMakeNoEvent) {
  WatchApp app;
  copy_fixture("tone.mp3", app.lib / "a.mp3");
  app.scan();
  app.start();
  size_t n = app.events().count("library-changed");
  {
    // The quiet changes' batch is held at scan_lock, so it is handled before the
    // change that follows it.
    std::unique_lock hold(app.state().scan_lock);
    write_file(app.lib / "notes.txt", "x");
    fs::last_write_time(app.lib / "a.mp3", fs::last_write_time(app.lib / "a.mp3"));  // same second
    write_file(app.dir() / "elsewhere.mp3", "");
    ASSERT_TRUE(app.batch_waits()) << "the quiet changes made no batch";
  }
  copy_fixture("tone.ogg", app.lib / "b.ogg");
  ASSERT_TRUE(app.changed_soon(n));
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/b.ogg'"), 1);
  EXPECT_EQ(app.events().count("library-changed"), n + 1);  // the new song's only
}

TEST(scanner_FolderWatcher, StartRules) {
  WatchApp app;
  app.set_folders({(app.dir() / "missing").string(), app.lib.string()});
  app.start();
  EXPECT_TRUE(app.watching());
  {
    auto conn = app.state().db.lock();
    set_setting(*conn, "watch_enabled", "False");
  }
  app.start();
  EXPECT_TRUE(app.watching());  // only exactly "false" turns it off
  {
    auto conn = app.state().db.lock();
    set_setting(*conn, "watch_enabled", "false");
  }
  app.start();
  EXPECT_FALSE(app.watching());
  {
    auto conn = app.state().db.lock();
    set_setting(*conn, "watch_enabled", "true");
  }
  app.set_folders({});
  app.start();
  EXPECT_FALSE(app.watching());
}

TEST(scanner_FolderWatcher, BatchWaitsForTheScanAndRestartDoesNotWaitForEither) {
  WatchApp app;
  app.start();
  std::unique_lock hold(app.state().scan_lock);  // as a running scan would
  copy_fixture("tone.mp3", app.lib / "a.mp3");
  ASSERT_TRUE(app.batch_waits()) << "the batch never reached scan_lock";
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 0);
  hold.unlock();
  ASSERT_TRUE(app.changed_soon(0));
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 1);

  hold.lock();
  copy_fixture("tone.ogg", app.lib / "b.ogg");
  ASSERT_TRUE(app.batch_waits());
  // The old watcher's handler is waiting for scan_lock, which we hold.
  auto restart = std::async(std::launch::async, [&] { app.start(); });
  EXPECT_EQ(restart.wait_for(kWaitLimit), std::future_status::ready) << "the restart waited for the scan";
  hold.unlock();
  restart.get();
}

TEST(scanner_FolderWatcher, LostEventsStartAScan) {
  WatchApp app;
  copy_fixture("tone.mp3", app.lib / "a.mp3");
  scanner::WatchContext ctx{&app.state(), {app.lib.string()}};
  std::stop_source never_stopped;
  scanner::apply_watch_events(ctx, scanner::WatchBatch{{}, true}, never_stopped.get_token());
  app.wait();
  EXPECT_EQ(app.last("scan-finished"), summary(1, 0, 0, 0, 1));
}

// The watcher leaves a path too long for the system out as the scan does, whether
// it hears of the file itself or of a folder above it, and names it once.
TEST(scanner_FolderWatcher, APathTooLongForTheSystemIsLeftOutAndNamed) {
  WatchApp app;
  copy_fixture("tone.mp3", app.lib / "a.mp3");
  LongPathFile deep("tone.ogg", app.lib, 4100);
  const std::string top = deep.folder().substr(0, deep.folder().find('/', app.lib.string().size() + 1));
  scanner::WatchContext ctx{&app.state(), {app.lib.string()}};
  std::stop_source never_stopped;
  scanner::apply_watch_events(ctx, scanner::WatchBatch{{deep.path(), top, (app.lib / "a.mp3").string()}, false},
                              never_stopped.get_token());
  EXPECT_EQ(app.payloads("scan-error"),
            std::vector<Json>{"Left out of the library, its path is longer than the system allows: " +
                              deep.path().substr(0, 40) + "\u2026" + deep.path().substr(deep.path().size() - 80)});
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/a.mp3'"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%.ogg'"), 0);
}

TEST(scanner_FolderWatcher, AFolderThatGoesAndComesBackIsWatchedAgain) {
  WatchApp app;
  copy_fixture("tone.mp3", app.lib / "A" / "kept.mp3");
  app.scan();
  int64_t id = app.count("SELECT id FROM songs");
  app.start();
  size_t scans = app.payloads("scan-finished").size();

  fs::remove_all(app.lib);
  ASSERT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE missing = 1") == 1; }));
  // A restored backup: the folder made again with its files, and one more.
  copy_fixture("tone.mp3", app.lib / "A" / "kept.mp3");
  copy_fixture("tone.ogg", app.lib / "A" / "restored.ogg");
  // What changed while it was away is unknown: a scan looks.
  ASSERT_TRUE(wait_until([&] { return app.payloads("scan-finished").size() == scans + 1; }))
      << "the folder's return was not seen";
  app.wait();
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE missing = 0"), 2);
  EXPECT_EQ(app.count("SELECT id FROM songs WHERE path LIKE '%/kept.mp3'"), id);

  copy_fixture("cover.flac", app.lib / "A" / "added.flac");
  ASSERT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/added.flac'") == 1; }))
      << "a file added after the folder came back was not seen";
  EXPECT_EQ(app.payloads("scan-finished").size(), scans + 1);  // the watcher's, not a scan's
}

// A rescan leaves every library folder that is there watched, also where the
// watcher could not know of it by itself.
TEST(scanner_FolderWatcher, ARescanWatchesEveryLibraryFolderThatIsThere) {
  struct Case {
    const char* name;
    std::function<void(WatchApp&)> arrange;  // leaves lib holding a.mp3, unwatched
  };
  const Case cases[] = {
      {"no watcher: the folder was away when the program started",
       [](WatchApp& app) {
         fs::remove_all(app.lib);
         copy_fixture("tone.mp3", app.lib / "a.mp3");
       }},
      {"a linked folder pointed elsewhere",
       [](WatchApp& app) {
         fs::path link = app.dir() / "link";
         fs::create_directories(app.dir() / "first");
         fs::create_directory_symlink(app.dir() / "first", link);
         app.set_folders({link.string()});
         app.start();
         copy_fixture("tone.mp3", app.lib / "a.mp3");
         fs::create_directory_symlink(app.lib, app.dir() / "link.new");
         fs::rename(app.dir() / "link.new", link);
         app.lib = link;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchApp app;
    c.arrange(app);
    ASSERT_TRUE(app.call("rescan_library").first);
    ASSERT_TRUE(wait_until([&] { return app.payloads("scan-finished").size() == 1; }));
    app.wait();
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/a.mp3'"), 1);
    EXPECT_TRUE(app.watching());
    copy_fixture("tone.ogg", app.lib / "b.ogg");
    EXPECT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/b.ogg'") == 1; }))
        << "a file added after the rescan was not seen";
  }
}

TEST(scanner_FolderWatcher, WatchingTurnedOffAndOnWatchesEveryLibraryFolderThatIsThere) {
  WatchApp app;
  fs::path later = app.dir() / "later";
  app.set_folders({app.lib.string(), later.string()});
  app.start();
  ASSERT_TRUE(app.call("set_watch_enabled", {{"enabled", false}}).first);
  fs::remove_all(app.lib);
  copy_fixture("tone.mp3", app.lib / "a.mp3");
  ASSERT_TRUE(app.call("set_watch_enabled", {{"enabled", true}}).first);
  copy_fixture("tone.ogg", app.lib / "b.ogg");
  EXPECT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/b.ogg'") == 1; }));
  // A library folder that was not there when watching was turned on, made later.
  copy_fixture("tone.mp3", later / "Album" / "c.mp3");
  EXPECT_TRUE(wait_until([&] { return app.count("SELECT COUNT(*) FROM songs WHERE path LIKE '%/c.mp3'") == 1; }));
}

// The way out while a batch is being read: the batch gives way between files,
// nothing of it is written, and the database is checkpointed and closed. The
// reads are held at a gate that only the stop request opens.
TEST(scanner_FolderWatcher, AQuitWhileABatchIsReadEndsItAtOnce) {
  WatchApp app;
  app.start();
  Gate gate;
  scanner::set_read_hook_for_tests([&](const fs::path&, std::stop_token stop) { gate.arrive_and_wait(stop); });
  for (int i = 0; i < 40; ++i) copy_fixture("tone.mp3", app.lib / (std::to_string(i) + ".mp3"));
  ASSERT_TRUE(gate.wait_arrived()) << "the batch was never read";

  auto quit = std::async(std::launch::async, [&] { shut_down_app(app.state()); });
  bool at_once = quit.wait_for(kWaitLimit) == std::future_status::ready;
  gate.open();  // so that a way out that waits for the batch ends too
  quit.get();
  scanner::set_read_hook_for_tests(nullptr);
  EXPECT_TRUE(at_once) << "the way out waited for the batch";
  EXPECT_LE(gate.arrived(), 1u + scanner::ReadAhead::default_threads()) << "files were read after the stop";

  EXPECT_FALSE(fs::exists(app.state().db_path.string() + "-wal"));
  db::Connection after = open_database(app.state().db_path.string());
  auto st = after.prepare("SELECT COUNT(*) FROM songs");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_i64(0), 0);
}
