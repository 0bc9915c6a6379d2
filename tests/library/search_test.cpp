/*
 * Checks library search from the query text handed to the full-text table up to the four lists a
 * search returns. The fixture's songs, albums and playlists are chosen so that each is found in a
 * different way: by title, by artist, by display artist or through a song it holds. Some tests go
 * through the command, others call search_songs on a locked connection to control its limit and
 * its cache.
 */
#include "library/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/search_text.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scanned;

namespace {

struct FtsTextCase {
  const char* query;
  const char* text;
};

class library_fts_text : public ::testing::TestWithParam<FtsTextCase> {};

TEST_P(library_fts_text, QuotesEachWordAsAPrefixPhrase) {
  EXPECT_EQ(library::fts_match_query(GetParam().query), GetParam().text);
}

// Each word is quoted and followed by a star, so it matches as a prefix. Quoting makes OR a plain
// word instead of an operator, and a quote inside a word is doubled, so a"b becomes "a""b"*. A
// blank query gives an empty text.
INSTANTIATE_TEST_SUITE_P(Table, library_fts_text,
                         ::testing::Values(FtsTextCase{"Love me", "\"Love\"* \"me\"*"},
                                           FtsTextCase{"a\"b", "\"a\"\"b\"*"},
                                           FtsTextCase{"x\u3000\u00a0y", "\"x\"* \"y\"*"}, FtsTextCase{"OR", "\"OR\"*"},
                                           FtsTextCase{"", ""}));

// Joins one field of each entry in the order given, so it suits lists whose order is part of the
// check.
std::string field_list(const Json& list, const char* key) {
  std::string out;
  for (const auto& e : list) out += (out.empty() ? "" : ",") + e[key].get<std::string>();
  return out;
}

// The songs' titles sorted, for sections whose order is the full-text rank.
std::string title_set(const Json& list) {
  std::vector<std::string> titles;
  for (const auto& e : list) titles.push_back(e["title"].get<std::string>());
  std::sort(titles.begin(), titles.end());
  std::string out;
  for (const auto& t : titles) out += (out.empty() ? "" : ",") + t;
  return out;
}

class library_search : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    beat = add_song(*conn, "/M/1.mp3", scanned("Beat Goes On", "Sonny", "Hits", "/M/H"));
    add_song(*conn, "/M/2.mp3", scanned("Other", "Beaters", "Misc", "/M/Misc"));
    // Holds "beat" only inside a word: a prefix search must pass it over, and the substring
    // fallback must find it.
    add_song(*conn, "/M/3.mp3", scanned("Heartbeat", "Buddy", "Misc", "/M/Misc"));
    add_song(*conn, "/M/4.mp3", scanned("Déjà Vu", "Beyoncé", "B'Day", "/M/BD"));
    int64_t gone = add_song(*conn, "/M/5.mp3", scanned("Beat It", "Michael", "Thriller", "/M/T"));
    conn->exec("UPDATE songs SET missing = 1 WHERE id = " + std::to_string(gone));
    // Three albums found only by their display artist "Zap Crew", each by a different album artist.
    for (int i = 0; i < 7; ++i) {
      // Makes seven albums, Record 0 to Record 6, two more than the five whose album artists a
      // search lends. No song here has "Zap" in its own fields.
      auto s = scanned("Track " + std::to_string(i), "Someone", "Record " + std::to_string(i), "/M/R");
      s.album_artist = "Label " + std::to_string(i);
      add_song(*conn, "/M/R/" + std::to_string(i) + ".mp3", s);
    }
    conn->exec("UPDATE albums SET display_artist = 'Zap Crew' WHERE name LIKE 'Record %'");
    // A normal playlist holding the Beat song and a smart one named after beats.
    conn->exec("INSERT INTO playlists (id, name, kind, created_at) VALUES (10, 'Road', 'normal', 0)");
    conn->exec("INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES (10, " + std::to_string(beat) +
               ", 0)");
    conn->exec("INSERT INTO playlists (id, name, kind, rules, created_at) VALUES (11, 'Beats', 'smart', '{}', 0)");
  }
  Json search(const std::string& q) {
    auto [ok, v] = app.call("search_library", {{"query", q}});
    EXPECT_TRUE(ok) << v;
    return v;
  }
  test::TestApp app;
  int64_t beat = 0;
};

TEST_F(library_search, BlankQueryGivesFourEmptyListsInOrder) {
  EXPECT_EQ(search(" \u3000\t").dump(), R"({"albums":[],"songs":[],"artists":[],"playlists":[]})");
}

TEST_F(library_search, EveryWordMustBeginATokenOfTheRow) {
  // Other is found through its artist, Beaters. Heartbeat does not begin with the word, and Beat
  // It is missing.
  EXPECT_EQ(title_set(search("beat")["songs"]), "Beat Goes On,Other");
  // Both words must match, in any order, which leaves Other out because nothing in it begins with
  // "on".
  EXPECT_EQ(field_list(search("on beat")["songs"], "title"), "Beat Goes On");
  // Diacritics and case are folded by the full-text table.
  EXPECT_EQ(field_list(search("BEYONCE deja")["songs"], "title"), "Déjà Vu");
  // A quote stays inside its phrase: still a valid full-text query (the substring
  // fallback would find nothing here).
  EXPECT_EQ(title_set(search("\"beat")["songs"]), "Beat Goes On,Other");
}

// Beats matches by its own name, Road only through Beat Goes On. "heart" finds the song Heartbeat,
// but no playlist holds it.
TEST_F(library_search, PlaylistsMatchByNameOrByAFoundSong) {
  EXPECT_EQ(field_list(search("beat")["playlists"], "name"), "Beats,Road");
  EXPECT_EQ(field_list(search("heart")["playlists"], "name"), "");
}

TEST_F(library_search, AlbumsByDisplayArtistLendTheirFirstFiveAlbumArtists) {
  Json r = search("zap");
  EXPECT_EQ(r["albums"].size(), 7u);
  EXPECT_EQ(field_list(r["artists"], "name"), "Label 0,Label 1,Label 2,Label 3,Label 4");
  // Album name matches come before display-artist matches; % is a wildcard.
  Json r2 = search("R%d 6");
  EXPECT_EQ(field_list(r2["albums"], "name"), "Record 6");
}

TEST_F(library_search, FallsBackToSubstringsWhenTheFullTextQueryCannotRun) {
  {
    auto conn = app.state().db.lock();
    // With its table gone the full-text query fails, and the search must still answer. Matching
    // inside words now brings in Heartbeat, while the missing Beat It stays out.
    conn->exec("DROP TABLE songs_fts");
  }
  Json r = search("beat");
  EXPECT_EQ(title_set(r["songs"]), "Beat Goes On,Heartbeat,Other");
}

}  // namespace

namespace {

TEST_F(library_search, ManyMatchesComeMostPlayedFirstWithoutRanking) {
  {
    auto conn = app.state().db.lock();
    conn->exec("UPDATE songs SET play_count = 5 WHERE title = 'Other'");
    conn->exec("UPDATE songs SET play_count = 9 WHERE title = 'Beat It'");  // missing: never listed
  }
  auto conn = app.state().db.lock();
  // The 1 is lower than the number of matches, yet both songs come back: it does not cap the
  // result but decides when plays replace rank as the order. Other leads with 5 plays against
  // none.
  auto songs = library::search_songs(*conn, "beat", 1);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].title, "Other");
  EXPECT_EQ(songs[1].title, "Beat Goes On");
  // Equal play counts: the lower id first.
  conn->exec("UPDATE songs SET play_count = 0");
  songs = library::search_songs(*conn, "beat", 1);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].title, "Beat Goes On");
}

// Compares a search that may use the cache with one given no cache, after each kind of change. The
// cache is the test's own, and the uncached search never touches it, so the order in which the two
// run does not matter.
TEST_F(library_search, KeptBroadMatchesFollowPlaysAndLibraryChanges) {
  ReadCache cache;
  auto conn = app.state().db.lock();
  auto titles = [&](bool kept) {
    std::string out;
    for (const auto& s : library::search_songs(*conn, "beat", 1, kept ? &cache : nullptr)) out += s.title + ",";
    return out;
  };
  EXPECT_EQ(titles(true), titles(false));
  conn->exec("UPDATE songs SET play_count = 7 WHERE title = 'Beat Goes On'");
  EXPECT_EQ(titles(true), titles(false));
  // Eight plays against seven put Other back in front, so the kept matches must be sorted by
  // current plays.
  conn->exec("UPDATE songs SET play_count = 8 WHERE title = 'Other'");
  EXPECT_EQ(titles(true), titles(false));
  conn->exec("UPDATE songs SET missing = 1 WHERE title = 'Other'");
  EXPECT_EQ(titles(true), titles(false));
  conn->exec("UPDATE songs SET missing = 0 WHERE title = 'Other'");
  // Removes the song from the full-text table alone; its row in songs stays, so the kept matches
  // must also follow changes to the index.
  conn->exec("DELETE FROM songs_fts WHERE rowid = (SELECT id FROM songs WHERE title = 'Beat Goes On')");
  EXPECT_EQ(titles(true), titles(false));
}

}  // namespace
