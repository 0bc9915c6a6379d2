/*
 * Runs the library's upkeep commands through a TestApp: duplicates, missing and recently played
 * songs, genre names, and showing a song in the file manager. Songs are written straight into the
 * database under the connection lock, the lock is dropped, and the command is called by name and
 * its JSON answer compared. Each duplicate case has an app of its own; the other tests start from
 * five songs set up anew.
 */
#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scanned;

namespace {

struct Dup {
  const char* title;
  const char* artist;
  double duration;
  bool missing;
};

// Writes each group as its paths in brackets, with groups side by side, so the order of groups and
// the order within them are both checked. No groups gives an empty text.
std::string groups_text(const Json& groups) {
  std::string out;
  for (const auto& g : groups) {
    out += "[";
    for (size_t i = 0; i < g.size(); ++i) out += (i ? "," : "") + g[i]["path"].get<std::string>();
    out += "]";
  }
  return out;
}

struct DupCase {
  const char* name;
  std::vector<Dup> songs;
  const char* groups;
};

class library_duplicates : public ::testing::TestWithParam<DupCase> {};

TEST_P(library_duplicates, GroupsPresentSongsByTitleArtistAndRoundedLength) {
  test::TestApp app;
  {
    auto conn = app.state().db.lock();
    int n = 0;
    for (const Dup& d : GetParam().songs) {
      auto s = scanned(d.title, d.artist, "Alb");
      s.duration = d.duration;
      // Sizes differ from song to song (100, 101, ...), so no group can come from equal file
      // sizes.
      s.file_size = 100 + n;
      int64_t id = add_song(*conn, "/M/" + std::to_string(n++) + ".mp3", s);
      if (d.missing) conn->exec("UPDATE songs SET missing = 1 WHERE id = " + std::to_string(id));
    }
  }
  auto [ok, v] = app.call("find_duplicates");
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(groups_text(v), GetParam().groups);
}

// Lengths are compared in whole seconds: 200.4 and 199.6 both round to 200, while 200.6 goes to
// 201 and stays apart. 100.5 must round to 101 to meet 101.2; halves rounded to even would give
// 100 and no group. Within a group the shorter exact length leads, then the lower path.
INSTANTIATE_TEST_SUITE_P(
    Table, library_duplicates,
    ::testing::Values(
        DupCase{"roundsToTheSameSecond",
                {{"Intro", "Ann", 200.4, false}, {" intro ", "ann", 199.6, false}},
                "[/M/1.mp3,/M/0.mp3]"},
        DupCase{"roundsApart", {{"Intro", "Ann", 200.4, false}, {"intro", "Ann", 200.6, false}}, ""},
        DupCase{"twoGroupsByTitle",
                {{"Zed", "A", 100, false},
                 {"Abc", "A", 100, false},
                 {"Zed", "A", 100.2, false},
                 {"abc", "A", 99.9, false},
                 {"Zed", "A", 99.8, false}},
                "[/M/3.mp3,/M/1.mp3][/M/4.mp3,/M/0.mp3,/M/2.mp3]"},
        DupCase{"missingTwinIsIgnored", {{"Solo", "A", 100, false}, {"Solo", "A", 100, true}}, ""},
        DupCase{"halvesRoundAwayFromZero", {{"H", "A", 100.5, false}, {"H", "A", 101.2, false}}, "[/M/0.mp3,/M/1.mp3]"},
        DupCase{"exactLengthThenPath",
                {{"Q", "A", 100.2, false}, {"q", "a", 99.9, false}, {"Q ", "A", 100.2, false}},
                "[/M/1.mp3,/M/0.mp3,/M/2.mp3]"},
        DupCase{"artistsApartInterleaved",
                {{"T", "A", 100, false}, {"T", "B", 100, false}, {"T", "A", 100, false}, {"T", "B", 100, false}},
                "[/M/0.mp3,/M/2.mp3][/M/1.mp3,/M/3.mp3]"},
        DupCase{"neighbourSecondMetOnce",
                {{"T", "A", 100, false}, {"T", "A", 101, false}, {"T", "A", 101.2, false}, {"T", "A", 102, false}},
                "[/M/1.mp3,/M/2.mp3]"}),
    [](const auto& test) { return std::string(test.param.name); });

class library_maintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    for (int i = 0; i < 5; ++i) {
      auto s = scanned("S" + std::to_string(i), "A", "Alb");
      // Jazz and Gone are each held by one song that is marked missing below, which leaves Rock as
      // the one genre with present songs.
      s.genre = i < 3 ? "Rock" : (i == 3 ? "Jazz" : "Gone");
      // Paths run backwards, S0 at /M/e.mp3 down to S4 at /M/a.mp3, so path order differs from
      // insertion order.
      ids.push_back(add_song(*conn, "/M/" + std::string(1, static_cast<char>('e' - i)) + ".mp3", s));
    }
    // Played: S0 at 100, S1 at 300, S2 at 200; S4 is missing (played at 400).
    conn->exec("UPDATE songs SET last_played = 100 WHERE title = 'S0'");
    conn->exec("UPDATE songs SET last_played = 300 WHERE title = 'S1'");
    conn->exec("UPDATE songs SET last_played = 200 WHERE title = 'S2'");
    conn->exec("UPDATE songs SET last_played = 400, missing = 1 WHERE title = 'S4'");
    conn->exec("UPDATE songs SET missing = 1 WHERE title = 'S3'");
  }
  static std::string titles(const Json& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ",") + s["title"].get<std::string>();
    return out;
  }
  test::TestApp app;
  std::vector<int64_t> ids;
};

TEST_F(library_maintenance, MissingSongsInPathOrder) {
  auto [ok, v] = app.call("missing");
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(titles(v), "S4,S3");
}

// A limit of -1 means no limit. S4 has the latest play, 400, but is missing and so stays out.
TEST_F(library_maintenance, RecentSongsFollowTheLimit) {
  EXPECT_EQ(titles(app.call("recent_songs", {{"limit", 2}}).second), "S1,S2");
  EXPECT_EQ(titles(app.call("recent_songs", {{"limit", -1}}).second), "S1,S2,S0");
  EXPECT_EQ(titles(app.call("recent_songs", {{"limit", 0}}).second), "");
}

TEST_F(library_maintenance, GenreNamesLeaveOutGenresWithoutPresentSongs) {
  EXPECT_EQ(app.call("genre_names").second, Json({"Rock"}));
}

// ids[4] is the missing S4, yet its path still goes to the platform. An unknown id fails before
// that, so the count of revealed paths stays at 1.
TEST_F(library_maintenance, RevealInFileManagerAsksThePlatformWithTheStoredPath) {
  EXPECT_EQ(app.call("reveal_in_finder", {{"songId", ids[4]}}), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(app.platform().revealed, std::vector<std::string>{"/M/a.mp3"});
  EXPECT_EQ(app.call("reveal_in_finder", {{"songId", 999}}), (std::pair<bool, Json>{false, "Song not found"}));
  EXPECT_EQ(app.platform().revealed.size(), 1u);
}

}  // namespace
