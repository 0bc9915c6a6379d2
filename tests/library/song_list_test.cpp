/*
 * Loads a small library and checks what the song list, lookup, count and statistics commands
 * answer for it. The shared fixture writes its rows through the database lock, then the tests go
 * through `app.call` by command name, as a client would. Each call gives a success flag and a JSON
 * value that holds either the result or the error text. The ordering table drives one
 * parameterized test, which compares the full list, the id list and the paged list with each
 * other. The tests at the end build their own application, because they need an empty library or
 * other songs.
 */
#include <gtest/gtest.h>

#include "lib/settings.hpp"
#include "library/song_order.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scanned;

namespace {

// Six present songs and one missing one, with columns set for each ordering.
class library_song_list : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lock is held until SetUp returns, so it is free again before a test body calls a
    // command.
    auto conn = app.state().db.lock();
    struct Row {
      const char* title;
      const char* artist;
      const char* album;
      std::optional<int64_t> year, disc, track;
      double duration;
      int64_t added, plays;
      std::optional<int64_t> last_played;
    };
    // Rows a and b tie on year, disc, date added and play count and differ in track, so they show
    // how ties are broken. Names differ in case to show that sorting ignores it, and the empty
    // optionals show where NULL sorts.
    const Row rows[] = {
        {"delta", "bob", "Zeta", 2001, 1, 2, 200, 50, 3, 500},                                  // a
        {"Alpha", "Bob", "zeta", 2001, 1, 1, 100, 50, 3, 600},                                  // b
        {"charlie", "anna", "Mid", std::nullopt, 1, 1, 300, 40, 0, std::nullopt},               // c
        {"Bravo", "Carl", "alpha", 1990, 2, 1, 150, 60, 9, 100},                                // d
        {"echo", "anna", "alpha", 1990, 1, 5, 250, 10, 1, 50},                                  // e
        {"foxtrot", "Dee", "Mid", 2010, std::nullopt, std::nullopt, 120, 70, 2, std::nullopt},  // f
    };
    int n = 0;
    for (const Row& r : rows) {
      auto s = scanned(r.title, r.artist, r.album, std::string("/M/") + r.album);
      s.year = r.year;
      s.disc_number = r.disc;
      s.track_number = r.track;
      s.duration = r.duration;
      s.album_artist = "AA";  // one album per album title, whatever the folder's case
      int64_t id = add_song(*conn, "/M/" + std::to_string(n++) + ".mp3", s);
      // These columns are set by SQL after the insert, as they are not among the scanned fields
      // set above. An empty `last_played` is bound as NULL.
      auto st = conn->prepare("UPDATE songs SET date_added = ?1, play_count = ?2, last_played = ?3 WHERE id = ?4");
      st.bind_values(r.added, r.plays, r.last_played, id);
      st.exec();
      ids.push_back(id);
    }
    // The missing song would come first by title, and its date of 99 is above the highest present
    // one, 70. If it leaked into a list, it would change the expected text.
    gone = add_song(*conn, "/M/gone.mp3", scanned("aaa gone", "x", "Gone"));
    conn->exec("UPDATE songs SET missing = 1, date_added = 99 WHERE id = " + std::to_string(gone));
  }

  // Joins the titles with commas, so one string comparison checks both membership and order. An
  // empty array gives an empty string.
  std::string titles(const Json& songs) {
    std::string out;
    for (const auto& s : songs) out += (out.empty() ? "" : ",") + s["title"].get<std::string>();
    return out;
  }

  test::TestApp app;
  // Ids in row order, so `ids[0]` is "delta".
  std::vector<int64_t> ids;
  int64_t gone = 0;
};

struct OrderCase {
  const char* sort;
  bool desc;
  const char* titles;
};

class library_song_order : public library_song_list, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(library_song_order, ListsPresentSongsInTheChosenOrder) {
  const OrderCase& c = GetParam();
  // A limit of -1 means no limit.
  auto [ok, page] = app.call("list_songs", {{"sort", c.sort}, {"desc", c.desc}, {"offset", 0}, {"limit", -1}});
  ASSERT_TRUE(ok) << page;
  EXPECT_EQ(titles(page), c.titles) << c.sort << (c.desc ? " desc" : "");
  // The ids list and a walk through pages of two give the same order.
  auto [ok2, id_list] = app.call("list_song_ids", {{"sort", c.sort}, {"desc", c.desc}});
  ASSERT_TRUE(ok2);
  Json paged = Json::array();
  // Offsets 0, 2, 4 and 6 are read. The last lies past the six songs and has to give an empty
  // page, not an error.
  for (int offset = 0; offset < 8; offset += 2) {
    auto [ok3, part] = app.call("list_songs", {{"sort", c.sort}, {"desc", c.desc}, {"offset", offset}, {"limit", 2}});
    ASSERT_TRUE(ok3);
    for (auto& s : part) paged.push_back(s["id"]);
  }
  EXPECT_EQ(id_list, paged);
}

// Sort names are case-sensitive: "Artist" and "" fall back to title order. Descending by artist
// reverses the artists but keeps each one's songs in ascending order, so Alpha stays before delta.
// For `date_added` the tied pair does swap, with delta first ascending and Alpha first descending.
// NULL sorts below any value: charlie leads by ascending year and ends the descending list.
INSTANTIATE_TEST_SUITE_P(Table, library_song_order,
                         ::testing::Values(OrderCase{"title", false, "Alpha,Bravo,charlie,delta,echo,foxtrot"},
                                           OrderCase{"", true, "foxtrot,echo,delta,charlie,Bravo,Alpha"},
                                           OrderCase{"Artist", false, "Alpha,Bravo,charlie,delta,echo,foxtrot"},
                                           OrderCase{"artist", false, "echo,charlie,Alpha,delta,Bravo,foxtrot"},
                                           OrderCase{"artist", true, "foxtrot,Bravo,Alpha,delta,echo,charlie"},
                                           OrderCase{"album", false, "echo,Bravo,foxtrot,charlie,Alpha,delta"},
                                           OrderCase{"date_added", true, "foxtrot,Bravo,Alpha,delta,charlie,echo"},
                                           OrderCase{"date_added", false, "echo,charlie,delta,Alpha,Bravo,foxtrot"},
                                           OrderCase{"play_count", true, "Bravo,Alpha,delta,foxtrot,echo,charlie"},
                                           OrderCase{"duration", false, "Alpha,foxtrot,Bravo,delta,echo,charlie"},
                                           OrderCase{"year", false, "charlie,echo,Bravo,Alpha,delta,foxtrot"},
                                           OrderCase{"year", true, "foxtrot,Alpha,delta,echo,Bravo,charlie"}));

TEST_F(library_song_list, LimitAndOffsetFollowSqlite) {
  auto list = [&](int64_t offset, int64_t limit) {
    auto [ok, v] = app.call("list_songs", {{"sort", "title"}, {"desc", false}, {"offset", offset}, {"limit", limit}});
    // EXPECT is used because ASSERT returns from the function without a value, which a lambda
    // returning a string cannot do.
    EXPECT_TRUE(ok) << v;
    return titles(v);
  };
  EXPECT_EQ(list(0, 0), "");
  EXPECT_EQ(list(4, -1), "echo,foxtrot");
  // A negative offset counts as 0, so this gives the first two titles.
  EXPECT_EQ(list(-3, 2), "Alpha,Bravo");
  EXPECT_EQ(list(1, 2), "Bravo,charlie");
}

TEST_F(library_song_list, MissingSongsAreOnlyReturnedById) {
  // Results follow the order of the request, not of the ids: the song added last is asked for
  // first and comes back first. The unknown id 12345 is dropped without an error.
  auto [ok, v] = app.call("get_songs", {{"ids", {gone, 12345, ids[0]}}});
  ASSERT_TRUE(ok) << v;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]["missing"], true);
  EXPECT_EQ(v[1]["title"], "delta");
  EXPECT_EQ(app.call("songs_count").second, 6);
  // The durations of the six present songs add up to 1120. The missing song's artist and album are
  // left out of the counts. Comparing the dumped text also pins the order of the keys.
  auto [ok2, stats] = app.call("library_stats");
  ASSERT_TRUE(ok2) << stats;
  // Albums: Zeta/zeta share one, alpha, Mid; artists: bob/Bob, anna, Carl, Dee and the album artist AA.
  EXPECT_EQ(stats.dump(), R"({"songs":6,"albums":3,"artists":5,"playlists":2,"missing":1,"duration":1120.0})");
}

TEST(library_song_list_empty, AnEmptyLibraryGivesZerosAndTheSeededPlaylists) {
  test::TestApp app;
  EXPECT_EQ(app.call("list_songs", {{"sort", "title"}, {"desc", false}, {"offset", 0}, {"limit", 200}}).second,
            Json::array());
  EXPECT_EQ(app.call("list_song_ids", {{"sort", "year"}, {"desc", true}}).second, Json::array());
  EXPECT_EQ(app.call("songs_count").second, 0);
  // An SQL SUM over no rows is NULL, but the reply has to carry 0.0 as a number.
  EXPECT_EQ(app.call("library_stats").second.dump(),
            R"({"songs":0,"albums":0,"artists":0,"playlists":2,"missing":0,"duration":0.0})");
}

TEST(library_song_list_args, AreStrict) {
  test::TestApp app;
  // The integer 1 is not taken as true; a wrong type fails the call and names the argument.
  auto [ok, v] = app.call("list_songs", {{"sort", "title"}, {"desc", 1}, {"offset", 0}, {"limit", 200}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, "invalid args `desc` for command `list_songs`: invalid type: integer `1`, expected a boolean");
  auto [ok2, v2] = app.call("get_songs", Json::object());
  EXPECT_FALSE(ok2);
  EXPECT_EQ(v2, "invalid args `ids` for command `get_songs`: command get_songs missing required key ids");
}

TEST(library_song_list_artists, ASongWithoutAlbumArtistCountsOnlyItsCreditedArtists) {
  test::TestApp app;
  {
    // The inner block gives the lock back before `library_stats` is called.
    auto conn = app.state().db.lock();
    add_song(*conn, "/M/1.mp3", scanned("t", "Ann & Bo", "x"));
    auto s = scanned("u", "Cy", "y");
    s.album_artist = "Di";
    add_song(*conn, "/M/2.mp3", s);
  }
  // "Ann & Bo" is split into two artists; Cy and the album artist Di make four. The first song's
  // absent album artist adds nothing.
  EXPECT_EQ(app.call("library_stats").second["artists"], 4);
}

}  // namespace
