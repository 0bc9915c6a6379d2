// Library reads answered from the read cache still follow every change: a song
// added by another connection (as the scanner adds them), a write through a
// command, a direct edit.
#include <gtest/gtest.h>

#include "lib/database.hpp"
#include "lib/settings.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

// Starts each test with two songs by one artist on one album, stored as Bravo then Alpha so that
// title order differs from insertion order. The lock taken in SetUp ends with it, before any
// command is called.
class library_remembered : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    test::add_song(*conn, "/Music/A/1.mp3", test::scanned("Bravo", "Ann", "First"));
    test::add_song(*conn, "/Music/A/2.mp3", test::scanned("Alpha", "Ann", "First"));
  }
  // Calls a command and gives back its value. A failure is recorded with the command's name but
  // does not stop the test, since gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  Json call(const std::string& name, const Json& args = Json::object()) {
    auto [ok, value] = app.call(name, args);
    EXPECT_TRUE(ok) << name << " " << value;
    return value;
  }
  std::vector<std::string> titles(const Json& songs) {
    std::vector<std::string> out;
    for (const auto& s : songs) out.push_back(s["title"]);
    return out;
  }
  test::TestApp app;
};

TEST_F(library_remembered, ASongAddedByAnotherConnectionShowsEverywhere) {
  Json page_args = {{"sort", "title"}, {"desc", false}, {"offset", 0}, {"limit", 50}};
  // Asked twice: the second answer comes from the cache.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(titles(call("list_songs", page_args)), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(call("artists").size(), 1u);
    // An empty answer is asked for twice as well: finding no Charlie must not be remembered once
    // that song exists.
    EXPECT_EQ(call("search_library", {{"query", "charlie"}})["songs"].size(), 0u);
    EXPECT_EQ(call("albums", {{"sort", "name"}}).size(), 1u);
  }
  {
    // A second connection to the same database file, so the insert does not pass through the app's
    // own connection or any of its commands. The block closes it before the reads are asked again.
    db::Connection scanner = open_database(app.state().db_path.string());
    test::add_song(scanner, "/Music/B/3.mp3", test::scanned("Charlie", "Bea", "Second", "/Music/B"));
  }
  EXPECT_EQ(titles(call("list_songs", page_args)), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  // This order was not asked for before the insert, nor were the library stats below; they check
  // that reads made for the first time agree with the repeated ones.
  EXPECT_EQ(call("list_song_ids", {{"sort", "title"}, {"desc", true}}).size(), 3u);
  EXPECT_EQ(call("artists").size(), 2u);
  EXPECT_EQ(call("search_library", {{"query", "charlie"}})["songs"].size(), 1u);
  EXPECT_EQ(call("albums", {{"sort", "name"}}).size(), 2u);
  EXPECT_EQ(call("library_stats")["songs"], 3);
}

TEST_F(library_remembered, WritesThroughTheProgramsOwnConnectionShowAtOnce) {
  Json by_plays = {{"sort", "play_count"}, {"desc", true}};
  Json first = call("list_song_ids", by_plays);
  ASSERT_EQ(first.size(), 2u);
  {
    auto conn = app.state().db.lock();
    // Nine plays go to the song that came second, so the order by plays has to turn round; a stale
    // answer would still have it in second place.
    conn->exec("UPDATE songs SET play_count = 9 WHERE id = " + std::to_string(first[1].get<int64_t>()));
  }
  Json after = call("list_song_ids", by_plays);
  EXPECT_EQ(after[0], first[1]);

  // Asks before the playlist exists, so that an empty result could be remembered, then again after
  // a command has made it.
  EXPECT_EQ(call("search_library", {{"query", "Road"}})["playlists"].size(), 0u);
  call("new_playlist", {{"name", "Road trip"}, {"kind", "playlist"}});
  EXPECT_EQ(call("search_library", {{"query", "Road"}})["playlists"].size(), 1u);
}

// Every remembered answer, asked again after each kind of write, is the answer
// the same command gives with nothing kept: plays, ratings and favourites leave
// the reads they cannot change in the cache, and no other read stale.
TEST_F(library_remembered, AnswersAfterPlaysRatingsAndMeasuresAreThoseOfAFreshRead) {
  int64_t third = 0, dup = 0;
  {
    auto conn = app.state().db.lock();
    third = test::add_song(*conn, "/Music/B/3.mp3", test::scanned("Charlie", "Bea", "Second", "/Music/B"));
    // Same title and artist as a song from SetUp, on another album, so the duplicates read has a
    // pair to report rather than an empty list.
    dup = test::add_song(*conn, "/Music/B/4.mp3", test::scanned("Alpha", "Ann", "Second", "/Music/B"));
    save_library_folders(*conn, {"/Music"});
  }
  // The id 1 in the album and artist reads is the first row of each table in a new database, made
  // by the first song in SetUp.
  std::vector<std::pair<std::string, Json>> reads = {
      {"artists", Json::object()},
      {"albums", {{"sort", "name"}}},
      {"albums", {{"sort", "recent"}}},
      {"album", {{"id", 1}}},
      {"artist", {{"id", 1}}},
      {"composers", Json::object()},
      {"folder", {{"path", nullptr}}},
      {"folder", {{"path", "/Music/B"}}},
      {"folder_songs", {{"path", "/Music"}}},
      {"find_duplicates", Json::object()},
      {"missing", Json::object()},
      {"genre_names", Json::object()},
      {"songs_count", Json::object()},
      {"library_stats", Json::object()},
      {"search_library", {{"query", "a"}}},
      {"search_library", {{"query", "alpha"}}},
  };
  // Adds a page of songs and an id list for each of the seven sort orders, 14 reads on top of the
  // 16 above. Pages run upwards and id lists downwards, so both directions are covered.
  for (const char* sort : {"title", "artist", "album", "date_added", "play_count", "duration", "year"}) {
    reads.push_back({"list_songs", {{"sort", sort}, {"desc", false}, {"offset", 0}, {"limit", 10}}});
    reads.push_back({"list_song_ids", {{"sort", sort}, {"desc", true}}});
  }
  std::string id = std::to_string(third);
  // Each entry builds on the ones before it: the song marked missing is brought back, under a new
  // title, by the last one. The name "sql" is no command but a mark that the argument is a
  // statement to run directly.
  const std::vector<std::pair<std::string, Json>> writes = {
      {"played", {{"songId", third}}},
      {"played", {{"songId", third}}},
      {"rate_song", {{"songId", dup}, {"stars", 5}}},
      {"favorite_toggle", {{"songId", dup}}},
      {"sql", "UPDATE songs SET loudness = -7.5, peak = 0.8, loudness_state = 1 WHERE id = " + id},
      {"sql", "UPDATE songs SET missing = 1 WHERE id = " + id},
      {"sql", "UPDATE songs SET missing = 0, title = 'Delta' WHERE id = " + id},
  };
  for (const auto& [name, args] : reads) call(name, args);  // kept
  for (const auto& [write, wargs] : writes) {
    // The connection is locked just for the one statement and released before the reads, in the
    // same way that a command's work is finished when its call returns.
    if (write == "sql")
      app.state().db.lock()->exec(wargs.get<std::string>());
    else
      call(write, wargs);
    for (const auto& [name, args] : reads) {
      Json kept = call(name, args);
      app.state().read_cache.clear();
      Json fresh = call(name, args);
      EXPECT_EQ(kept, fresh) << name << " " << args << " after " << write << " " << wargs;
    }
  }
}

// A list's contents kept as text: asked again after each kind of write, the
// answer is the one a read with nothing kept gives; a smart list is not kept.
TEST_F(library_remembered, AListsContentsFollowEveryWrite) {
  int64_t third = 0;
  {
    auto conn = app.state().db.lock();
    third = test::add_song(*conn, "/Music/B/3.mp3", test::scanned("Charlie", "Bea", "Second", "/Music/B"));
  }
  int64_t list = call("new_playlist", {{"name", "Trip"}, {"kind", "playlist"}})["id"];
  // The third song stands in the list twice, at the start and the end, so a change to it has to
  // reach both of its places in the kept text.
  call("playlist_add", {{"playlistId", list}, {"songIds", {third, 1, 2, third}}});
  const Json args = {{"id", list}};
  std::string id = std::to_string(third);
  // Covers what the list's text draws on: listening fields, measured loudness, titles, the missing
  // mark, the album's name, the order and number of entries, and the list's own name. Each write
  // has to change the answer, or the last check in the loop fails.
  const std::vector<std::pair<std::string, Json>> writes = {
      {"played", {{"songId", third}}},
      {"rate_song", {{"songId", 1}, {"stars", 5}}},
      {"favorite_toggle", {{"songId", 2}}},
      {"sql", "UPDATE songs SET loudness = -7.5, peak = 0.8, loudness_state = 1 WHERE id = " + id},
      {"sql", "UPDATE songs SET title = 'Delta' WHERE id = " + id},
      {"sql", "UPDATE songs SET missing = 1 WHERE id = 2"},
      {"sql", "UPDATE albums SET name = 'Firsts' WHERE id = 1"},
      {"playlist_move", {{"playlistId", list}, {"from", 0u}, {"to", 2u}}},
      {"playlist_add", {{"playlistId", list}, {"songIds", {1}}}},
      {"edit_playlist", {{"id", list}, {"name", "Long trip"}}},
  };
  for (const auto& [write, wargs] : writes) {
    Json before = call("playlist", args);
    // The second call can be answered from what the first one left in the cache, and must be equal
    // to it.
    EXPECT_EQ(call("playlist", args), before);  // kept
    if (write == "sql")
      app.state().db.lock()->exec(wargs.get<std::string>());
    else
      call(write, wargs);
    Json kept = call("playlist", args);
    // Without this the next call could be answered from the same kept text, and the comparison
    // would set that text against itself.
    app.state().read_cache.clear();
    EXPECT_EQ(kept, call("playlist", args)) << "after " << write << " " << wargs;
    // Guards the check above: if a write changed nothing, a stale answer would equal a fresh one
    // and the test would prove nothing.
    EXPECT_NE(kept, before) << "after " << write << " " << wargs;
  }
}

}  // namespace
