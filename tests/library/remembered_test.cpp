// Library reads answered from the read cache still follow every change: a song
// added by another connection (as the scanner adds them), a write through a
// command, a direct edit.
#include <gtest/gtest.h>

#include "lib/database.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

class library_remembered : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    test::add_song(*conn, "/Music/A/1.mp3", test::scanned("Bravo", "Ann", "First"));
    test::add_song(*conn, "/Music/A/2.mp3", test::scanned("Alpha", "Ann", "First"));
  }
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
    EXPECT_EQ(call("search_library", {{"query", "charlie"}})["songs"].size(), 0u);
    EXPECT_EQ(call("albums", {{"sort", "name"}}).size(), 1u);
  }
  {
    db::Connection scanner = open_database(app.state().db_path.string());
    test::add_song(scanner, "/Music/B/3.mp3", test::scanned("Charlie", "Bea", "Second", "/Music/B"));
  }
  EXPECT_EQ(titles(call("list_songs", page_args)), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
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
    conn->exec("UPDATE songs SET play_count = 9 WHERE id = " + std::to_string(first[1].get<int64_t>()));
  }
  Json after = call("list_song_ids", by_plays);
  EXPECT_EQ(after[0], first[1]);

  EXPECT_EQ(call("search_library", {{"query", "Road"}})["playlists"].size(), 0u);
  call("new_playlist", {{"name", "Road trip"}, {"kind", "playlist"}});
  EXPECT_EQ(call("search_library", {{"query", "Road"}})["playlists"].size(), 1u);
}

}  // namespace
