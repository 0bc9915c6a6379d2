// The read cache: values kept per data version, dropped as soon as anything
// writes, by this connection or by another one.
#include "lib/read_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "lib/database.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

std::shared_ptr<const int> boxed(int v) { return std::make_shared<const int>(v); }

// Change counts of (library, listening, loudness, and the song facts of songs,
// albums and links).
DataVersion counts(int64_t library, int64_t listening = 0, int64_t loudness = 0, int64_t facts = 0,
                   int64_t album_facts = 0, int64_t links = 0) {
  DataVersion v;
  v.aspects = {library, listening, loudness, facts, album_facts, links};
  return v;
}

TEST(lib_read_cache, KeepsValuesPerVersionAndDropsThemWhenItMoves) {
  ReadCache cache(1000);
  DataVersion v1 = counts(10), v2 = counts(11);
  cache.keep<int>(v1, "a", boxed(1), 10);
  cache.keep<int>(v1, "b", boxed(2), 10);
  ASSERT_TRUE(cache.find<int>(v1, "a"));
  EXPECT_EQ(*cache.find<int>(v1, "b"), 2);
  EXPECT_FALSE(cache.find<int>(v1, "c"));
  // Another version: nothing of the old one is found, not even after going back.
  EXPECT_FALSE(cache.find<int>(v2, "a"));
  EXPECT_FALSE(cache.find<int>(v1, "a"));
  // A reader still at the older version finds nothing kept for the newer one.
  cache.keep<int>(v2, "b", boxed(3), 10);
  EXPECT_FALSE(cache.find<int>(v1, "b"));
  EXPECT_EQ(*cache.find<int>(v2, "b"), 3);
}

TEST(lib_read_cache, AValueComputedBeforeANewerVersionWasSeenIsNotKept) {
  ReadCache cache(1000);
  DataVersion older = counts(3, 5), newer = counts(4, 5);
  EXPECT_FALSE(cache.find<int>(older, "k"));  // a reader starts at the older version
  EXPECT_FALSE(cache.find<int>(newer, "k"));  // a write lands, another reader sees it
  cache.keep<int>(older, "k", boxed(1), 4);   // the first reader finishes
  EXPECT_FALSE(cache.find<int>(newer, "k"));
}

// A writer keeps what its write leaves before any reader has seen that
// version: the cache moves on to it, and the values of the older version whose
// aspects moved go.
TEST(lib_read_cache, AValueOfANewerVersionThanAnySeenIsKept) {
  ReadCache cache(1000);
  const DataVersion before = counts(3, 5), after = counts(3, 6);
  cache.keep<int>(before, "list", boxed(1), 4);
  cache.keep<int>(before, "grid", boxed(2), 4, Reads::library_only());
  cache.keep<int>(after, "list", boxed(3), 4);
  EXPECT_EQ(*cache.find<int>(after, "list"), 3);
  EXPECT_EQ(*cache.find<int>(after, "grid"), 2);
  EXPECT_FALSE(cache.find<int>(before, "list"));
}

TEST(lib_read_cache, TheBudgetDropsTheLeastRecentlyUsedFirst) {
  ReadCache cache(100);
  DataVersion v = counts(1, 1);
  cache.keep<int>(v, "a", boxed(1), 40);
  cache.keep<int>(v, "b", boxed(2), 40);
  ASSERT_TRUE(cache.find<int>(v, "a"));  // "a" is now the most recent
  cache.keep<int>(v, "c", boxed(3), 40);
  EXPECT_TRUE(cache.find<int>(v, "a"));
  EXPECT_FALSE(cache.find<int>(v, "b"));
  EXPECT_TRUE(cache.find<int>(v, "c"));
  cache.keep<int>(v, "huge", boxed(4), 101);
  EXPECT_FALSE(cache.find<int>(v, "huge"));
  EXPECT_TRUE(cache.find<int>(v, "a"));
  // Keeping a key again replaces its value and its size.
  cache.keep<int>(v, "a", boxed(5), 10);
  EXPECT_EQ(*cache.find<int>(v, "a"), 5);
  EXPECT_TRUE(cache.find<int>(v, "c"));
}

TEST(lib_read_cache, AValueStaysWhileOnlyAspectsItDoesNotReadMove) {
  ReadCache cache(1000);
  DataVersion v0 = counts(1, 1, 1);
  cache.keep<int>(v0, "grid", boxed(1), 10, Reads::library_only());
  cache.keep<int>(v0, "plays", boxed(2), 10, Reads::library_only().with(Aspect::listening));
  cache.keep<int>(v0, "songs", boxed(3), 10);

  DataVersion played = counts(1, 2, 1);
  EXPECT_TRUE(cache.find<int>(played, "grid"));
  EXPECT_FALSE(cache.find<int>(played, "plays"));
  EXPECT_FALSE(cache.find<int>(played, "songs"));
  EXPECT_FALSE(cache.find<int>(v0, "songs")) << "dropped once a newer version was seen";

  DataVersion measured = counts(1, 2, 2);
  cache.keep<int>(played, "plays", boxed(4), 10, Reads::library_only().with(Aspect::listening));
  EXPECT_TRUE(cache.find<int>(measured, "grid"));
  EXPECT_EQ(*cache.find<int>(measured, "plays"), 4);
  // A value read before the loudness moved, kept after: it reads loudness, so
  // it is not kept; one that does not read it is.
  cache.keep<int>(played, "songs", boxed(5), 10);
  EXPECT_FALSE(cache.find<int>(measured, "songs"));
  cache.keep<int>(played, "grid2", boxed(6), 10, Reads::library_only());
  EXPECT_TRUE(cache.find<int>(measured, "grid2"));

  EXPECT_FALSE(cache.find<int>(counts(2, 2, 2), "grid")) << "the library moved";
  // The whole database's version never agrees with the counts.
  DataVersion whole = counts(2, 2, 2);
  whole.whole = 7;
  cache.keep<int>(counts(2, 2, 2), "grid", boxed(7), 10, Reads::library_only());
  EXPECT_FALSE(cache.find<int>(whole, "grid"));
}

// The values under one prefix, each as `find` would find it at the version
// asked for: values of other keys, and those whose aspects moved, are left out.
TEST(lib_read_cache, FindAllGivesTheValuesOfAPrefixStillFoundAtAVersion) {
  ReadCache cache(1000);
  const DataVersion v = counts(1, 1);
  cache.keep<int>(v, "list:1", boxed(1), 10);
  cache.keep<int>(v, "list:2", boxed(2), 10);
  cache.keep<int>(v, "list_counts", boxed(3), 10);
  cache.keep<int>(v, "grid", boxed(4), 10, Reads::library_only());
  auto found = cache.find_all<int>(v, "list:");
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first, "list:1");
  EXPECT_EQ(*found[0].second, 1);
  EXPECT_EQ(found[1].first, "list:2");
  EXPECT_EQ(*found[1].second, 2);
  // A play moves the listening count: the lists are no longer found, the grid is.
  const DataVersion played = counts(1, 2);
  EXPECT_TRUE(cache.find_all<int>(played, "list:").empty());
  EXPECT_EQ(cache.find_all<int>(played, "gr").size(), 1u);
}

TEST(lib_read_cache, AValueOfTheSongFactsStaysWhileTheRestOfTheLibraryMoves) {
  ReadCache cache(1000);
  cache.keep<int>(counts(1, 1, 1, 1), "facts", boxed(1), 10, Reads::song_facts_only());
  EXPECT_TRUE(cache.find<int>(counts(2, 1, 1, 1), "facts")) << "a title changed";
  EXPECT_TRUE(cache.find<int>(counts(3, 2, 2, 1), "facts")) << "a play, a measured loudness";
  EXPECT_FALSE(cache.find<int>(counts(4, 2, 2, 2), "facts")) << "a song's duration changed";
  cache.keep<int>(counts(4, 2, 2, 2), "facts", boxed(2), 10, Reads::song_facts_only());
  EXPECT_FALSE(cache.find<int>(counts(5, 2, 2, 2, 1), "facts")) << "an album's cover changed";
  cache.keep<int>(counts(5, 2, 2, 2, 1), "facts", boxed(3), 10, Reads::song_facts_only());
  EXPECT_FALSE(cache.find<int>(counts(6, 2, 2, 2, 1, 1), "facts")) << "a song's artists changed";
}

TEST(lib_read_cache, AValueOfOneCountOfTheSongFactsStaysWhileTheOthersMove) {
  ReadCache cache(1000);
  const DataVersion v = counts(1, 1, 1, 1, 1, 1);
  cache.keep<int>(v, "songs", boxed(1), 10, Reads::only(Aspect::song_facts));
  cache.keep<int>(v, "albums", boxed(2), 10, Reads::only(Aspect::album_facts));
  cache.keep<int>(v, "links", boxed(3), 10, Reads::only(Aspect::song_links));
  const DataVersion duration = counts(2, 1, 1, 2, 1, 1);
  EXPECT_FALSE(cache.find<int>(duration, "songs"));
  EXPECT_TRUE(cache.find<int>(duration, "albums"));
  EXPECT_TRUE(cache.find<int>(duration, "links"));
  const DataVersion cover = counts(3, 2, 1, 2, 2, 1);
  EXPECT_FALSE(cache.find<int>(cover, "albums"));
  EXPECT_TRUE(cache.find<int>(cover, "links"));
  EXPECT_FALSE(cache.find<int>(counts(4, 2, 1, 2, 2, 2), "links"));
}

TEST(lib_data_version, MovesOnEveryWriteFromAnyConnectionAndNeverInsideATransaction) {
  test::TempDir dir;
  std::string path = (dir / "library.db").string();
  db::Connection conn = open_database(path);
  migrate_database(conn);
  db::Connection other = open_database(path);

  auto v0 = data_version_of(conn);
  ASSERT_TRUE(v0);
  {
    auto st = conn.prepare("SELECT COUNT(*) FROM songs");
    st.step();
  }
  EXPECT_EQ(data_version_of(conn), v0) << "a read changes nothing";

  conn.exec("INSERT INTO settings (key, value) VALUES ('k', '1')");
  auto v1 = data_version_of(conn);
  EXPECT_NE(v1, v0) << "a write through this connection";

  other.exec("UPDATE settings SET value = '2' WHERE key = 'k'");
  auto v2 = data_version_of(conn);
  EXPECT_NE(v2, v1) << "a commit through another connection";

  {
    db::Transaction tx(conn);
    EXPECT_FALSE(data_version_of(conn)) << "inside a transaction";
  }  // rolled back
  auto v3 = data_version_of(conn);
  ASSERT_TRUE(v3);
  conn.exec("UPDATE settings SET value = '3' WHERE key = 'missing-key'");
  EXPECT_EQ(data_version_of(conn), v3) << "a statement that changed no row";
}

}  // namespace

namespace {

// A fresh library with one song, its album, artist and genre.
struct Counted {
  test::TempDir dir;
  db::Connection conn;
  Counted() : conn(open_database((dir / "library.db").string())) {
    migrate_database(conn);
    conn.exec(
        "INSERT INTO artists (id, name, name_key) VALUES (1, 'Ann', 'ann');\n"
        "INSERT INTO albums (id, name, album_key, artist_id) VALUES (1, 'First', 'first', 1);\n"
        "INSERT INTO songs (id, path, title, artist, album_id, date_added) VALUES (1, '/a.mp3', 'A', 'Ann', 1, 0);\n"
        "INSERT INTO songs_fts (rowid, title, artist, album, genre) VALUES (1, 'A', 'Ann', 'First', '');");
  }
  // Which aspects `sql` moves: library, listening, loudness, and the song
  // facts of songs, of albums and of links.
  std::array<bool, kAspectCount> moved_by(const std::string& sql) {
    DataVersion before = *data_version_of(conn);
    conn.exec(sql);
    DataVersion after = *data_version_of(conn);
    EXPECT_EQ(after.whole, -1) << "counted by the triggers";
    std::array<bool, kAspectCount> moved{};
    for (size_t a = 0; a < kAspectCount; ++a) moved[a] = before.aspects[a] != after.aspects[a];
    return moved;
  }
};

}  // namespace

TEST(lib_data_version, EachWriteMovesTheAspectItTouches) {
  Counted db;
  struct Case {
    const char* sql;
    std::array<bool, kAspectCount> moved;  // library, listening, loudness; facts of songs, albums, links
  };
  const Case cases[] = {
      {"UPDATE songs SET play_count = play_count + 1, last_played = 5 WHERE id = 1",
       {false, true, false, false, false, false}},
      {"UPDATE songs SET rating = 4 WHERE id = 1", {false, true, false, false, false, false}},
      {"UPDATE songs SET favorite = 1 - favorite WHERE id = 1", {false, true, false, false, false, false}},
      {"INSERT INTO play_history (song_id, played_at) VALUES (1, 5)", {false, true, false, false, false, false}},
      {"DELETE FROM play_history", {false, true, false, false, false, false}},
      {"UPDATE songs SET loudness = -9, peak = 0.9, loudness_state = 1 WHERE id = 1",
       {false, false, true, false, false, false}},
      {"UPDATE songs SET title = 'B' WHERE id = 1", {true, false, false, false, false, false}},
      {"UPDATE songs SET year = 1999, genre_id = NULL, track_number = 2 WHERE id = 1",
       {true, false, false, false, false, false}},
      {"UPDATE songs SET missing = 1 WHERE id = 1", {true, false, false, true, false, false}},
      {"UPDATE songs SET duration = 61 WHERE id = 1", {true, false, false, true, false, false}},
      {"UPDATE songs SET album_id = NULL WHERE id = 1", {true, false, false, true, false, false}},
      {"UPDATE songs SET title = 'C', play_count = 0 WHERE id = 1", {true, true, false, false, false, false}},
      {"UPDATE songs SET title = 'D', rating = 1, missing = 0 WHERE id = 1", {true, true, false, true, false, false}},
      {"UPDATE albums SET name = 'Second' WHERE id = 1", {true, false, false, false, true, false}},
      {"UPDATE albums SET artwork_path = '/c.jpg' WHERE id = 1", {true, false, false, false, true, false}},
      {"UPDATE albums SET year = 2001, display_artist = 'Ann' WHERE id = 1", {true, false, false, false, false, false}},
      {"INSERT INTO albums (id, name, album_key) VALUES (2, 'Other', 'other')",
       {true, false, false, false, true, false}},
      {"INSERT INTO song_artists (song_id, artist_id) VALUES (1, 1)", {true, false, false, false, false, true}},
      {"INSERT INTO composers (id, name, name_key) VALUES (1, 'Cy', 'cy')", {true, false, false, false, false, false}},
      {"INSERT INTO song_composers (song_id, composer_id, source) VALUES (1, 1, 'tag')",
       {true, false, false, false, false, true}},
      {"UPDATE song_composers SET source = 'album_artist'", {true, false, false, false, false, true}},
      {"UPDATE artists SET name = 'Anna' WHERE id = 1", {true, false, false, false, false, false}},
      {"INSERT INTO settings (key, value) VALUES ('composer_fallback', 'true')",
       {true, false, false, false, false, false}},
      {"INSERT INTO playlists (name, created_at) VALUES ('P', 0)", {true, false, false, false, false, false}},
      // A song's full-text row goes with the song's row.
      {"BEGIN; UPDATE songs SET title = 'T' WHERE id = 1; DELETE FROM songs_fts WHERE rowid = 1;\n"
       "INSERT INTO songs_fts (rowid, title, artist, album, genre) VALUES (1, 'T', 'Ann', 'First', ''); COMMIT",
       {true, false, false, false, false, false}},
      {"DELETE FROM songs WHERE id = 1", {true, false, false, true, false, true}},
      {"UPDATE songs SET play_count = 3 WHERE id = 99", {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(db.moved_by(c.sql), c.moved) << c.sql;
}

TEST(lib_data_version, ASchemaChangedAfterTheTriggersFallsBackToTheWholeDatabase) {
  Counted db;
  db.conn.exec("CREATE TABLE later (x INTEGER)");
  auto v1 = data_version_of(db.conn);
  ASSERT_TRUE(v1);
  EXPECT_NE(v1->whole, -1) << "the triggers no longer cover the schema";
  db.conn.exec("INSERT INTO later VALUES (1)");
  auto v2 = data_version_of(db.conn);
  EXPECT_FALSE(v2->agrees(*v1, Reads::library_only()));
  // The next start makes the triggers for the new table, and counts again.
  migrate_database(db.conn);
  auto v3 = data_version_of(db.conn);
  EXPECT_EQ(v3->whole, -1);
  db.conn.exec("INSERT INTO later VALUES (2)");
  EXPECT_FALSE(data_version_of(db.conn)->agrees(*v3, Reads::library_only()));
  // A start with nothing new changes nothing.
  auto v4 = data_version_of(db.conn);
  migrate_database(db.conn);
  EXPECT_EQ(data_version_of(db.conn), v4);
}

TEST(lib_data_version, ACountTableFromBeforeTheSongFactsGetsTheirCountsAtTheNextStart) {
  // Tables from before the song facts were counted, and from before they were
  // counted apart by songs, albums and links.
  const std::vector<std::vector<std::string>> older = {{"song_facts", "album_facts", "song_links"},
                                                       {"album_facts", "song_links"}};
  for (const auto& missing : older) {
    Counted db;
    std::vector<std::string> triggers;
    {
      auto st = db.conn.prepare("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'data_versions%'");
      while (st.step()) triggers.push_back(st.get_text(0));
    }
    for (const std::string& t : triggers) db.conn.exec("DROP TRIGGER \"" + t + "\"");
    for (const std::string& column : missing) db.conn.exec("ALTER TABLE data_versions DROP COLUMN " + column);
    std::optional<DataVersion> old = data_version_of(db.conn);
    ASSERT_TRUE(old);
    EXPECT_NE(old->whole, -1) << "the whole database's version meanwhile";
    migrate_database(db.conn);
    EXPECT_EQ(data_version_of(db.conn)->whole, -1);
    EXPECT_EQ(db.moved_by("UPDATE songs SET duration = 12 WHERE id = 1"),
              (std::array<bool, kAspectCount>{true, false, false, true, false, false}))
        << missing.size();
    EXPECT_EQ(db.moved_by("UPDATE albums SET artwork_path = '/b.jpg' WHERE id = 1"),
              (std::array<bool, kAspectCount>{true, false, false, false, true, false}))
        << missing.size();
    EXPECT_EQ(db.moved_by("UPDATE albums SET year = 1990 WHERE id = 1"),
              (std::array<bool, kAspectCount>{true, false, false, false, false, false}))
        << missing.size();
  }
}

TEST(lib_data_version, ANewSongColumnCountsAsLibrary) {
  Counted db;
  db.conn.exec("ALTER TABLE songs ADD COLUMN mood TEXT");
  migrate_database(db.conn);
  EXPECT_EQ(db.moved_by("UPDATE songs SET mood = 'calm' WHERE id = 1"),
            (std::array<bool, kAspectCount>{true, false, false, false, false, false}));
}
