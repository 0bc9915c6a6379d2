/*
 * Checks how songs are browsed by directory: which library folder owns a path, how folders are
 * named, and what the folder commands return or refuse. The first tests call the path functions
 * directly with literal strings. The fixture-based ones seed a song table, save a list of library
 * folders, then send commands through the test app and compare the JSON reply. Saving the folders
 * comes before the command, because the reply depends on that list as well as on the songs. The
 * last test uses real directories, since revealing a folder also consults the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/settings.hpp"
#include "library/folder_paths.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scanned;

namespace {

struct RootCase {
  const char* path;
  std::vector<std::string> folders;
  // Index into folders of the entry that contains path, or nullopt when none does.
  std::optional<size_t> root;
};

class library_folder_root : public ::testing::TestWithParam<RootCase> {};

TEST_P(library_folder_root, ContainmentIsByWholeComponents) {
  EXPECT_EQ(library::library_root_of(GetParam().path, GetParam().folders), GetParam().root) << GetParam().path;
}

// "/Music2" shares the text "/Music" but not the component, so it has no root. Repeated and
// trailing slashes don't matter: "/Music//Jazz/" matches entry 1. A ".." is not accepted as being
// inside, even though the path starts with "/Music/".
INSTANTIATE_TEST_SUITE_P(Table, library_folder_root,
                         ::testing::Values(RootCase{"/Music/Jazz", {"/Music"}, 0},
                                           RootCase{"/Music2", {"/Music"}, std::nullopt},
                                           RootCase{"/Music", {"/Music/"}, 0},
                                           RootCase{"/Music//Jazz/", {"/Other", "/Music"}, 1},
                                           RootCase{"/Music/../etc", {"/Music"}, std::nullopt},
                                           RootCase{"/x", {}, std::nullopt}, RootCase{"/", {"/Music"}, std::nullopt}));

TEST(library_folder_names, DisplayNameIsTheLastNormalComponent) {
  EXPECT_EQ(library::folder_display_name("/Music/Jazz/"), "Jazz");
  EXPECT_EQ(library::folder_display_name("/"), "/");
  // With ".." last there is no usable component, so the whole path comes back as the name.
  EXPECT_EQ(library::folder_display_name("/Music/.."), "/Music/..");
  // The prefix ends in exactly one slash, so it can match "/Music/x" but not "/Music2/x"; the root
  // must not become "//".
  EXPECT_EQ(library::folder_prefix("/Music///"), "/Music/");
  EXPECT_EQ(library::folder_prefix("/"), "/");
}

class library_folder : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    auto song = [&](const std::string& path, std::optional<std::string> art = std::nullopt) {
      // Every song gets the same album folder "/M", so the folder results below have to come from
      // the song paths.
      auto s = scanned(path, "A", "Alb", "/M");
      s.artwork_path = art;
      s.duration = 10;
      return add_song(*conn, path, s);
    };
    song("/Music/top.mp3");
    song("/Music/beta/1.mp3", "/art/beta.jpg");
    song("/Music/alpha2/1.mp3");
    song("/Music/Alpha/a.mp3");
    song("/Music/Alpha/deep/b.mp3", "/art/alpha.jpg");
    song("/Music/Alpha/deep/c.mp3", "/art/other.jpg");
    song("/Music/ABC/1.mp3");
    song("/Music/abc/1.mp3");
    song("/Music/ghost/1.mp3");
    song("/Music2/x.mp3");
    song("/Other/only.mp3", "/art/only.jpg");
    // The row stays but counts as absent: nine songs lie under /Music and eight are expected, and
    // "ghost" drops out of the sub-folders.
    conn->exec("UPDATE songs SET missing = 1 WHERE path = '/Music/ghost/1.mp3'");
  }
  void set_folders(const std::vector<std::string>& folders) {
    auto conn = app.state().db.lock();
    save_library_folders(*conn, folders);
  }
  // Joins one field of each entry with commas so that order and content are checked together. JSON
  // null becomes the word "null", as for the path of the top crumb.
  static std::string names(const Json& list, const char* key = "name") {
    std::string out;
    for (const auto& e : list)
      out += (out.empty() ? "" : ",") + (e[key].is_null() ? std::string("null") : e[key].get<std::string>());
    return out;
  }
  test::TestApp app;
};

TEST_F(library_folder, OneLibraryFolderShowsItselfWithSortedSubFolders) {
  set_folders({"/Music"});
  auto [ok, v] = app.call("folder", {{"path", nullptr}});
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(v["path"], "/Music");
  EXPECT_EQ(v["name"], "Music");
  EXPECT_EQ(v["crumbs"].dump(), R"([{"name":"Music","path":"/Music"}])");
  // Sorting ignores case, with "ABC" before "abc" as the tie-break; the two remain separate
  // folders.
  EXPECT_EQ(names(v["folders"]), "ABC,abc,Alpha,alpha2,beta");
  EXPECT_EQ(names(v["songs"], "path"), "/Music/top.mp3");
  EXPECT_EQ(v["totalSongs"], 8);
  const Json& alpha = v["folders"][2];
  // Totals include nested folders: a.mp3 plus two songs in deep give 3 and 30.0. a.mp3 has no
  // artwork, so the picture is that of deep/b.mp3, the next path. Comparing the dump also fixes
  // key order and the decimal form of duration.
  EXPECT_EQ(
      alpha.dump(),
      R"({"path":"/Music/Alpha","name":"Alpha","songCount":3,"duration":30.0,"artworkPath":"/art/alpha.jpg","isLibraryFolder":false})");
  // An absent key counts as null.
  EXPECT_EQ(app.call("folder", Json::object()).second, v);
}

TEST_F(library_folder, TwoLibraryFoldersGiveTheRootsView) {
  // Deliberately not alphabetical: the roots view must keep the saved order.
  set_folders({"/Other", "/Music"});
  auto [ok, v] = app.call("folder", {{"path", nullptr}});
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(
      v.dump(),
      R"({"path":null,"name":"Folders","crumbs":[{"name":"Folders","path":null}],"folders":[)"
      R"({"path":"/Other","name":"Other","songCount":1,"duration":10.0,"artworkPath":null,"isLibraryFolder":true},)"
      R"({"path":"/Music","name":"Music","songCount":8,"duration":80.0,"artworkPath":"/art/alpha.jpg","isLibraryFolder":true}],)"
      R"("songs":[],"totalSongs":9})");
  auto [ok2, deep] = app.call("folder", {{"path", "/Music/Alpha/deep/"}});
  ASSERT_TRUE(ok2) << deep;
  // The path is echoed as sent, trailing slash included, while the crumbs carry the normalized
  // form.
  EXPECT_EQ(deep["path"], "/Music/Alpha/deep/");
  EXPECT_EQ(deep["name"], "deep");
  EXPECT_EQ(names(deep["crumbs"], "path"), "null,/Music,/Music/Alpha,/Music/Alpha/deep");
  EXPECT_EQ(names(deep["songs"], "path"), "/Music/Alpha/deep/b.mp3,/Music/Alpha/deep/c.mp3");
}

// The seeded songs are still in the table, yet the total is 0 because no library folder covers
// them.
TEST_F(library_folder, NoLibraryFolderGivesAnEmptyRootsView) {
  auto [ok, v] = app.call("folder", {{"path", nullptr}});
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(v["folders"], Json::array());
  EXPECT_EQ(v["totalSongs"], 0);
}

struct OutsideCase {
  const char* command;
  const char* path;
};

// Adds the parameter through WithParamInterface because library_folder already derives from Test;
// TestWithParam would bring in a second Test base.
class library_folder_outside : public library_folder, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(library_folder_outside, IsRefused) {
  set_folders({"/Music"});
  EXPECT_EQ(app.call(GetParam().command, {{"path", GetParam().path}}),
            (std::pair<bool, Json>{false, "That folder isn't in your library"}));
  // Matters for the reveal_folder rows: refusal must come before the platform is asked to open
  // anything.
  EXPECT_TRUE(app.platform().revealed.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, library_folder_outside,
                         ::testing::Values(OutsideCase{"folder", "/Music2"}, OutsideCase{"folder_songs", "/Music2"},
                                           OutsideCase{"reveal_folder", "/Music2"},
                                           OutsideCase{"folder", "/Music/../Music2"},
                                           OutsideCase{"reveal_folder", "/Music/../../etc"},
                                           OutsideCase{"folder_songs", "/"}));

TEST_F(library_folder, FolderSongsListsEveryPresentSongBelowInPathOrder) {
  set_folders({"/Music"});
  auto [ok, v] = app.call("folder_songs", {{"path", "/Music/Alpha/"}});
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(v.size(), 3u);
  auto [ok2, all] = app.call("folder_songs", {{"path", "/Music"}});
  EXPECT_EQ(all.size(), 8u);
}

TEST(library_reveal_folder, ChecksTheDiskAndAsksThePlatform) {
  test::TestApp app;
  std::filesystem::path lib = app.dir() / "lib";
  std::filesystem::create_directories(lib / "sub");
  test::write_file(lib / "file.mp3", "x");
  {
    // The inner block ends the connection handle's life before the commands run.
    auto conn = app.state().db.lock();
    save_library_folders(*conn, {lib.string()});
  }
  EXPECT_EQ(app.call("reveal_folder", {{"path", (lib / "sub").string()}}), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(app.platform().revealed, std::vector<std::string>{(lib / "sub").string()});
  EXPECT_EQ(app.call("reveal_folder", {{"path", (lib / "gone").string()}}),
            (std::pair<bool, Json>{false, "Folder not found"}));
  // The parent here is a regular file, so the path cannot exist; the answer must match that for a
  // plainly absent folder.
  EXPECT_EQ(app.call("reveal_folder", {{"path", (lib / "file.mp3" / "x").string()}}),
            (std::pair<bool, Json>{false, "Folder not found"}));
  // Still the one entry from the successful call, so neither failure reached the platform.
  EXPECT_EQ(app.platform().revealed.size(), 1u);
}

}  // namespace
