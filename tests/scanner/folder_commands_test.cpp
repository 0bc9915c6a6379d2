// The folder list rules (a table of cases) and the library folder commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "lib/file_scope.hpp"
#include "scan_test_support.hpp"
#include "scanner/folder_list.hpp"
#include "scanner/folder_watcher.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using namespace orvanta::test;
using ::testing::ElementsAre;
using V = std::vector<std::string>;

TEST(scanner_FolderList, MusicFolder) {
  // The chosen folder takes the first place, spelled as it was given, and the folders that do not
  // overlap with it keep their order.
  struct Case {
    V current;
    std::string path;
    V want;
  } cases[] = {
      {{}, "/m", {"/m"}},
      {{"/a", "/m/sub", "/b"}, "/m", {"/m", "/a", "/b"}},          // a folder inside it leaves
      {{"/a", "/m", "/b"}, "/m/sub", {"/m/sub", "/a", "/b"}},      // a folder holding it leaves
      {{"/m", "/b"}, "/m/", {"/m/", "/b"}},                        // the same folder, trailing separator
      {{"/music2", "/b"}, "/music", {"/music", "/music2", "/b"}},  // a bare text prefix is no parent
  };
  for (const auto& c : cases) EXPECT_EQ(scanner::list_with_music_folder(c.current, c.path), c.want) << c.path;
}

TEST(scanner_FolderList, AddedFolders) {
  // current is the list before and dirs the folders asked for, judged one after another against
  // the list as it grows: of "/x" twice, the first is added and the second is already included.
  // With "/q" added to /m, /q/a and /o, the folder inside it leaves and /q goes to the end; it
  // would come first only in place of the music folder. Folders already included are reported as
  // the caller wrote them.
  struct Case {
    V current, dirs, list, added, already;
  } cases[] = {
      {{}, {}, {}, {}, {}},
      {{}, {"/m"}, {"/m"}, {"/m"}, {}},
      {{"/m"}, {"/x", "/x"}, {"/m", "/x"}, {"/x"}, {"/x"}},
      {{"/m"}, {"/m/in", "/m//"}, {"/m"}, {}, {"/m/in", "/m//"}},
      {{"/p/m", "/o", "/p/z"}, {"/p"}, {"/p", "/o"}, {"/p"}, {}},  // the parent of the music folder comes first
      {{"/m", "/q/a", "/o"}, {"/q"}, {"/m", "/o", "/q"}, {"/q"}, {}},
      {{"/m"}, {"/x", "/x/y"}, {"/m", "/x"}, {"/x"}, {"/x/y"}},
  };
  for (const auto& c : cases) {
    auto plan = scanner::plan_added_folders(c.current, c.dirs);
    EXPECT_EQ(plan.list, c.list);
    EXPECT_EQ(plan.added, c.added);
    EXPECT_EQ(plan.already_included, c.already);
  }
}

TEST(scanner_FolderList, Remove) {
  // Takes out exactly the named folder, with or without a trailing separator; "/a/b" was listed on
  // its own and stays.
  EXPECT_EQ(scanner::list_without({"/a", "/a/b", "/c"}, "/a/"), (V{"/a/b", "/c"}));
  EXPECT_EQ(scanner::list_without({"/a"}, "/z"), (V{"/a"}));
}

// Gives each test three folders: m and a with one song each, and b empty. The totals and counts
// expected below follow from that.
class scanner_FolderCommands : public ::testing::Test {
 protected:
  scanner_FolderCommands() {
    for (const char* d : {"m", "a", "b"}) fs::create_directories(app.dir() / d);
    copy_fixture("tone.mp3", app.dir() / "m" / "1.mp3");
    copy_fixture("tone.ogg", app.dir() / "a" / "2.ogg");
  }
  ~scanner_FolderCommands() override {
    // Background work is waited for before the watcher is taken away, so neither is still busy
    // while the state is torn down.
    app.wait();
    app.state().parts.of<scanner::FolderWatcher>().lock()->reset();
  }
  std::string p(const char* name) { return (app.dir() / name).string(); }
  // Reads the list from the state itself, to check what was kept apart from what a command
  // answered.
  V folders() { return read_library_folders(app.state()); }
  ScanApp app;
};

TEST_F(scanner_FolderCommands, SetMusicFolderSavesAllowsWatchesAndScans) {
  auto [ok, settings] = app.call("set_music_folder", {{"path", p("m")}});
  ASSERT_TRUE(ok) << settings;
  EXPECT_EQ(settings["musicFolder"], p("m"));
  EXPECT_EQ(settings["folders"], Json::array({p("m")}));
  // The watcher's slot is empty while no watching goes on, so a filled one shows that the command
  // started it.
  EXPECT_TRUE(static_cast<bool>(*app.state().parts.of<scanner::FolderWatcher>().lock()));
  EXPECT_TRUE(app.state().scope().resolve(app.dir() / "m" / "1.mp3").has_value());
  // The command answers before its scan is over, so the finishing event can be read only after
  // this wait.
  app.wait();
  EXPECT_EQ(app.last("scan-finished")["total"], 1);

  // The path exists but is a song, not a folder, and must be refused with a message that names it.
  auto [bad, text] = app.call("set_music_folder", {{"path", p("m/1.mp3")}});
  EXPECT_FALSE(bad);
  EXPECT_EQ(text, Json("Not a folder: " + p("m/1.mp3")));
}

TEST_F(scanner_FolderCommands, LinkedMusicFolderServesItsFiles) {
  fs::create_directory_symlink(app.dir() / "m", app.dir() / "link");
  ASSERT_TRUE(app.call("set_music_folder", {{"path", p("link")}}).first);
  // The path is asked for through the link, as songs found under that folder would be, and not by
  // the folder it points to.
  EXPECT_TRUE(app.state().scope().resolve(app.dir() / "link" / "1.mp3").has_value());
  app.wait();
  EXPECT_EQ(app.last("scan-finished")["total"], 1);
}

TEST_F(scanner_FolderCommands, AddLibraryFolders) {
  app.set_folders({p("m")});
  // The five paths cover each outcome: a and b are added, "a/" is the folder just added and counts
  // as already included, and the path that does not exist and the one that is a file make up the
  // two ignored.
  auto [ok, r] = app.call("add_library_folders", {{"paths", {p("a"), p("nothing"), p("m/1.mp3"), p("a/"), p("b")}}});
  ASSERT_TRUE(ok) << r;
  EXPECT_EQ(r["added"], Json::array({p("a"), p("b")}));
  EXPECT_EQ(r["alreadyIncluded"], Json::array({p("a/")}));
  EXPECT_EQ(r["ignored"], 2);
  EXPECT_EQ(r["settings"]["folders"], Json::array({p("m"), p("a"), p("b")}));
  std::vector<std::string> keys;
  for (auto& [k, v] : r.items()) keys.push_back(k);
  // Checks the names and their order, and that there are no others.
  EXPECT_THAT(keys, ElementsAre("added", "alreadyIncluded", "ignored", "settings"));
  app.wait();
  // One song from m and one from a; b is added but has nothing in it.
  EXPECT_EQ(app.last("scan-finished")["total"], 2);

  // Cleared so that the count below sees just what the empty request causes, which must be no
  // scan.
  app.events().clear();
  auto [ok2, r2] = app.call("add_library_folders", {{"paths", Json::array()}});
  ASSERT_TRUE(ok2);
  EXPECT_EQ(r2["added"], Json::array());
  app.wait();
  EXPECT_EQ(app.events().count("scan-finished"), 0u);
}

TEST_F(scanner_FolderCommands, AFolderAddedDuringAScanIsScanned) {
  app.set_folders({p("m")});
  {
    std::lock_guard hold(app.state().scan_lock);  // a scan that runs long
    scanner::start_library_scan(app.state());
    ASSERT_TRUE(app.call("add_library_folders", {{"paths", {p("a")}}}).first);
  }
  // Waited for outside the block, when scan_lock is free again; with the lock still held here, the
  // scan could not go on and the wait would not end.
  app.wait();
  // The scan was started when m was the one folder, so a total of 2 shows that the folder added
  // meanwhile was not lost.
  EXPECT_EQ(app.last("scan-finished")["total"], 2);
}

TEST_F(scanner_FolderCommands, RemoveLibraryFolder) {
  app.set_folders({p("m"), p("a")});
  // Puts the song of folder a into the library first, or there would be nothing for the removal to
  // count.
  app.scan();
  auto [ok, s] = app.call("remove_library_folder", {{"path", p("a") + "/"}});
  ASSERT_TRUE(ok) << s;
  EXPECT_EQ(s["folders"], Json::array({p("m")}));
  app.wait();
  EXPECT_EQ(app.last("scan-finished")["removed"], 1);

  app.events().clear();
  // Removing a folder that is not listed is no error: the list comes back unchanged and, as
  // checked below, no scan follows.
  auto [ok2, s2] = app.call("remove_library_folder", {{"path", p("zzz")}});
  EXPECT_TRUE(ok2);
  EXPECT_EQ(s2["folders"], Json::array({p("m")}));
  // The last folder left cannot be removed, and the list must be the same after the refusal.
  auto [bad, text] = app.call("remove_library_folder", {{"path", p("m")}});
  EXPECT_FALSE(bad);
  EXPECT_EQ(text, Json("Orvanta needs at least one music folder"));
  app.wait();
  EXPECT_EQ(app.events().count("scan-finished"), 0u);
  EXPECT_EQ(folders(), V{p("m")});
}

TEST_F(scanner_FolderCommands, WatchSwitchAndRescan) {
  app.set_folders({p("m")});
  auto [ok, s] = app.call("set_watch_enabled", {{"enabled", false}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(s["watchEnabled"], false);
  EXPECT_FALSE(static_cast<bool>(*app.state().parts.of<scanner::FolderWatcher>().lock()));
  EXPECT_TRUE(app.call("set_watch_enabled", {{"enabled", true}}).first);
  EXPECT_TRUE(static_cast<bool>(*app.state().parts.of<scanner::FolderWatcher>().lock()));
  // A number is not taken for a boolean, so 1 is refused instead of being read as true.
  EXPECT_FALSE(app.call("set_watch_enabled", {{"enabled", 1}}).first);

  auto [ok2, r] = app.call("rescan_library");
  EXPECT_TRUE(ok2);
  // The command itself answers with null; what the scan found comes through its event.
  EXPECT_TRUE(r.is_null());
  app.wait();
  EXPECT_EQ(app.last("scan-finished")["added"], 1);
}

TEST_F(scanner_FolderCommands, PurgeMissing) {
  app.set_folders({p("m"), p("a")});
  app.scan();
  {
    // The block gives the database lock back before the scan below, which needs the database too.
    auto conn = app.state().db.lock();
    conn->exec("INSERT INTO playlists (name, created_at) VALUES ('P', 0)");
    // Puts both songs into the playlist, so that the purge has an entry to take out and one to
    // leave.
    conn->exec("INSERT INTO playlist_songs (playlist_id, song_id, position) SELECT 1, id, 0 FROM songs");
  }
  fs::remove(app.dir() / "a" / "2.ogg");
  // This scan finds the file gone but keeps its song in the library, marked as missing; the purge
  // is what deletes it, hence the count of 1.
  app.scan();
  app.events().clear();
  auto [ok, n] = app.call("purge_missing");
  ASSERT_TRUE(ok) << n;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs"), 1);
  // The search index and the playlist must lose the purged song as well, or they would point to a
  // song that is no longer there.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM songs_fts"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM playlist_songs"), 1);
  EXPECT_EQ(app.events().count("library-changed"), 1u);
  auto [ok2, zero] = app.call("purge_missing");
  EXPECT_TRUE(ok2);
  EXPECT_EQ(zero, 0);
  // Counted since the clear above: a purge that deletes nothing still announces a change.
  EXPECT_EQ(app.events().count("library-changed"), 2u);
}
