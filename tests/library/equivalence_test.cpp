// The list commands order and total rows in the program instead of in SQL; these
// tests hold them to the plain SQL queries on a varied library.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "lib/group_totals.hpp"
#include "library/album_list.hpp"
#include "library/folder_listing.hpp"
#include "library/link_totals.hpp"
#include "library/records.hpp"
#include "library/search.hpp"
#include "library/search_text.hpp"
#include "library/song_order.hpp"
#include "library/upsert.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::library;

namespace {

// A library of 300 songs with many ties, gaps and mixed-case names, on which the program's own
// ordering and counting is compared with SQL. The songs go through upsert_song, so the artist,
// album and composer links are made the usual way; bulk updates then set the columns that need
// particular values. The fixed seed gives a build the same library on each run. A test may drop
// indexes or triggers freely, since every test gets its own database.
class library_equivalence : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    std::mt19937 rng(7);
    // Gives 0 to n - 1, so n must be above zero. Used as a condition, pick(4) is false about one
    // time in four, which is how the optional fields get their gaps.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Pairs that differ only in case, within ASCII and beyond it: SQLite's NOCASE treats "beta"
    // and "BETA" as equal but not "Ärger" and "ärger". The underscore lies between the capital and
    // the small letters, so its place shows whether case is folded down or up.
    const char* words[] = {"alpha", "Alpha", "beta", "BETA", "gamma", "Ärger", "ärger", "zeta", "", "_x"};
    db::Transaction tx(*conn);
    for (int i = 0; i < 300; ++i) {
      auto s = test::scanned(std::string(words[pick(10)]) + (pick(3) ? "" : " two"),
                             std::string(words[pick(10)]) + (pick(5) ? "" : " & Guest " + std::to_string(pick(4))),
                             std::string("Album ") + words[pick(10)], "/L/f" + std::to_string(pick(12)));
      if (pick(2)) s.album_artist = std::string("AA ") + words[pick(4)];
      if (pick(3)) s.composer = "C" + std::to_string(pick(6));
      if (pick(4)) s.year = 1990 + pick(5);
      if (pick(4)) s.track_number = pick(12);
      if (pick(4)) s.disc_number = 1 + pick(2);
      if (pick(3) == 0) s.artwork_path = "/art/" + std::to_string(pick(5));
      // Lengths from 60 to 79.5 in steps of a half. Such numbers are exact in floating point, so a
      // total does not depend on the order in which rows are added up.
      s.duration = 60 + pick(40) * 0.5;
      s.file_size = i;
      // About three songs in four lie one level deeper, in d0 to d2, so folders hold both songs
      // and sub-folders. The loop number keeps every path unique.
      std::string path =
          s.album_folder + "/" + (pick(4) ? "d" + std::to_string(pick(3)) + "/" : "") + std::to_string(i) + ".mp3";
      upsert_song(*conn, path, s, std::nullopt);
    }
    // Small remainders make large groups of equal dates and play counts, so the last sort key is
    // put to work. Every third id has no last_played, and every eleventh is missing and must stay
    // out of lists and totals.
    conn->exec(
        "UPDATE songs SET date_added = 1000 + id % 17, play_count = id % 5, last_played = CASE WHEN id % 3 THEN id % 7 "
        "END,"
        " missing = (id % 11 = 0)");
    // Leaves NULL on some albums in each column: every fourth id has no display name, every third
    // no year, every second no cover. The remainders differ, so the gaps fall in different
    // combinations.
    conn->exec(
        "UPDATE albums SET display_artist = CASE WHEN id % 4 THEN (SELECT name FROM artists WHERE id = "
        "albums.artist_id) END,"
        " year = CASE WHEN id % 3 THEN 1990 + id % 4 END, artwork_path = CASE WHEN id % 2 THEN '/cover/' || (id % 5) "
        "END");
    tx.commit();
  }
  test::TestApp app;
};

template <class T, class F>
std::string dump_all(const std::vector<T>& list, F to_json) {
  // Turns the list into one JSON text, so a single comparison covers the order of the rows and
  // every field that to_json writes.
  Json a = Json::array();
  for (const auto& x : list) a.push_back(to_json(x));
  return a.dump();
}

// The present songs' ids as SQLite orders them, ties by id.
std::vector<int64_t> sql_song_order(db::Connection& conn, const char* sort, bool desc) {
  // The left join keeps songs whose album is NULL or gone. The final s.id stays ascending for a
  // descending sort too, so reading the ascending order backwards would not give the same answer.
  auto st =
      conn.prepare("SELECT s.id FROM songs s LEFT JOIN albums al ON al.id = s.album_id WHERE s.missing = 0 ORDER BY " +
                   song_order_clause(sort, desc) + ", s.id");
  std::vector<int64_t> ids;
  while (st.step()) ids.push_back(st.get_i64(0));
  return ids;
}

// The orders walked along their indexes, then sorted from the table as on a
// database whose indexes could not be made.
void drop_order_indexes(db::Connection& conn) {
  // The indexes do not come back in this database, which is why the loops run the indexed round
  // first.
  conn.exec("DROP INDEX songs_title_order; DROP INDEX songs_artist_order; DROP INDEX songs_year_order");
}

TEST_F(library_equivalence, SongOrderMatchesTheSqlOrderWithIdAsLastKey) {
  auto conn = app.state().db.lock();
  for (bool indexed : {true, false}) {
    if (!indexed) drop_order_indexes(*conn);
    // "x" is no sort name; the program and the SQL clause must fall back to the same order.
    for (const char* sort : {"title", "artist", "album", "date_added", "play_count", "duration", "year", "x"}) {
      for (bool desc : {false, true}) {
        std::vector<int64_t> expected = sql_song_order(*conn, sort, desc);
        // A limit of -1 asks for all rows. This is an ASSERT because the windows below are cut out
        // of the same expected list.
        ASSERT_EQ(sorted_song_ids(*conn, sort, desc, 0, -1), expected) << sort << desc << indexed;
        // Needs at least 87 present songs; 300 songs with every eleventh id missing leave plenty.
        std::vector<int64_t> window(expected.begin() + 37, expected.begin() + 87);
        EXPECT_EQ(sorted_song_ids(*conn, sort, desc, 37, 50), window) << sort << desc << indexed;
        // Three rows before the end with a limit of 50: the window must stop at the last row and
        // give 3.
        EXPECT_EQ(sorted_song_ids(*conn, sort, desc, static_cast<int64_t>(expected.size()) - 3, 50).size(), 3u);
        // Windows at the head, ending inside and at the edge of tying groups.
        for (auto [offset, limit] : {std::pair<int64_t, int64_t>{0, 1}, {0, 7}, {3, 4}, {1, 60}, {0, 0}, {-5, 9}}) {
          // Cuts the window the way the function should: a negative offset counts as 0 and the end
          // is held to the list. So {-5, 9} gives the first nine ids, {3, 4} the fourth to seventh
          // and {0, 0} nothing.
          size_t begin = std::min(expected.size(), static_cast<size_t>(std::max<int64_t>(0, offset)));
          size_t end = std::min(expected.size(), begin + static_cast<size_t>(limit));
          std::vector<int64_t> head(expected.begin() + static_cast<ptrdiff_t>(begin),
                                    expected.begin() + static_cast<ptrdiff_t>(end));
          EXPECT_EQ(sorted_song_ids(*conn, sort, desc, offset, limit), head) << sort << desc << indexed << offset;
        }
      }
    }
  }
}

// Albums of one name in one year: their songs are put in order by disc and
// track across the albums. A few such songs are looked up after the walk; when
// there are many, the walk reads disc and track for every song.
TEST_F(library_equivalence, YearOrderMergesAlbumsOfOneName) {
  auto conn = app.state().db.lock();
  for (int many : {0, 1200}) {
    // The recursive part yields its first row whatever the bound is, so the last condition is
    // needed to insert nothing when many is 0. With 1200 the songs spread over five album ids and
    // three years, and every thirteenth has no disc number.
    conn->exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(many) +
        ")\n"
        "INSERT INTO songs (path, title, artist, album_id, year, disc_number, track_number, date_added)\n"
        "SELECT '/L/many/' || i || '.mp3', 't' || (i % 7), 'a', (SELECT MIN(id) FROM albums) + i % 5, 1990 + i % 3,\n"
        "       CASE WHEN i % 13 THEN i % 2 END, i % 11, 1000 FROM n WHERE " +
        std::to_string(many) + " > 0");
    // The names differ only in case, so all albums count as one name and the order within a year
    // falls to disc and track.
    conn->exec("UPDATE albums SET name = CASE WHEN id % 2 THEN 'Same' ELSE 'same' END");
    for (bool desc : {false, true}) {
      std::vector<int64_t> expected = sql_song_order(*conn, "year", desc);
      ASSERT_EQ(sorted_song_ids(*conn, "year", desc, 0, -1), expected) << many << desc;
      // A short head is asked for as well, since its last row can lie inside a group of ties that
      // the full list never has to cut.
      std::vector<int64_t> head(expected.begin(), expected.begin() + 40);
      EXPECT_EQ(sorted_song_ids(*conn, "year", desc, 0, 40), head) << many << desc;
    }
  }
}

TEST_F(library_equivalence, AlbumListMatchesTheGroupedAlbumQuery) {
  auto conn = app.state().db.lock();
  for (const char* sort : {"name", "artist", "recent", "year"}) {
    // al.id is added as the last key because names, years and artists repeat here; without it SQL
    // could give tied albums in either order.
    auto expected = query_albums(*conn, std::string("GROUP BY al.id ORDER BY ") + album_order(sort) + ", al.id", {});
    EXPECT_EQ(dump_all(list_albums(*conn, sort), album_json), dump_all(expected, album_json)) << sort;
  }
}

// The artist and composer summaries, every one and a few (with more than 100
// asked for too, as a broad search asks), against the link queries.
void expect_link_totals(db::Connection& conn, const std::string& when) {
  auto all = query_artists(conn, "GROUP BY ar.id ORDER BY ar.id", {});
  // The list below reads all[4], and two empty lists would also compare as equal.
  ASSERT_GT(all.size(), 5u) << when;
  EXPECT_EQ(dump_all(artist_summaries(conn, std::nullopt), artist_summary_json), dump_all(all, artist_summary_json))
      << when;
  // 99999 belongs to no artist and must simply be left out, not come back as a summary with zero
  // songs.
  std::vector<int64_t> some{all[1].id, all[3].id, all[4].id, 99999};
  std::vector<int64_t> many = some;
  // Brings the list to 204 ids, past the 100 mentioned above, while the first four stay the same.
  for (int64_t id = 1000; id < 1200; ++id) many.push_back(id);
  for (const auto& ids : {some, many}) {
    // One grouped query is the measure for both artist_summaries and query_artists_among, so the
    // two are also held to each other.
    auto expected =
        query_artists(conn, "WHERE ar.id IN (SELECT value FROM json_each(?1)) GROUP BY ar.id ORDER BY ar.id",
                      {db::json_id_array(ids)});
    EXPECT_EQ(dump_all(artist_summaries(conn, ids), artist_summary_json), dump_all(expected, artist_summary_json))
        << when;
    EXPECT_EQ(dump_all(query_artists_among(conn, ids), artist_summary_json), dump_all(expected, artist_summary_json))
        << when;
  }
  // With the fallback off, songs linked to a composer only through the album artist must not
  // count, so the two rounds have different totals.
  for (bool fallback : {true, false}) {
    auto composers = query_composers(conn, fallback, "GROUP BY c.id ORDER BY c.id", {});
    EXPECT_EQ(dump_all(composer_summaries(conn, fallback), artist_summary_json),
              dump_all(composers, artist_summary_json))
        << when << fallback;
  }
}

// As on a database where the kept totals could not be made.
void drop_group_totals(db::Connection& conn) {
  // The names are collected and the statement closed first, so the schema is not altered while it
  // is being read. The triggers go before the tables, which leaves none pointing at a table that
  // is gone.
  std::vector<std::string> names;
  {
    auto st = conn.prepare("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'group_totals_%'");
    while (st.step()) names.push_back(st.get_text(0));
  }
  for (const auto& n : names) conn.exec("DROP TRIGGER " + n);
  conn.exec("DROP TABLE artist_album_totals; DROP TABLE composer_album_totals");
}

TEST_F(library_equivalence, ArtistAndComposerTotalsMatchTheLinkQueries) {
  auto conn = app.state().db.lock();
  // Makes sure the first round really reads the kept totals; the matching check after the drop
  // makes sure the second one counts.
  ASSERT_TRUE(group_totals_ready(*conn));
  expect_link_totals(*conn, "kept");
  drop_group_totals(*conn);
  ASSERT_FALSE(group_totals_ready(*conn));
  expect_link_totals(*conn, "counted");
}

// The totals the database keeps follow every kind of change to songs, albums,
// artists and links, and equal totals counted afresh afterwards.
TEST_F(library_equivalence, KeptArtistAndComposerTotalsFollowEveryChange) {
  auto conn = app.state().db.lock();
  // Writes a song again under its own path and id with new tags, as when a file has been edited.
  // The song must still exist, as its path is looked up by id.
  auto retag = [&](int64_t id, const char* artist, const char* album, std::optional<std::string> album_artist,
                   std::optional<std::string> composer) {
    std::string path = test::scalar_text(*conn, "SELECT path FROM songs WHERE id = " + std::to_string(id));
    auto s = test::scanned("Retagged", artist, album, "/L/f1");
    s.album_artist = album_artist;
    s.composer = composer;
    upsert_song(*conn, path, s, id);
  };
  // The steps run in this order on one library and build on each other: "come back" restores ids
  // divisible by 10 out of those that went missing by 5, and the album that returns is the one
  // deleted just before. Adding or moving a step changes what the later ones meet.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"songs go missing", [&] { conn->exec("UPDATE songs SET missing = 1 WHERE id % 5 = 0"); }},
      {"songs come back", [&] { conn->exec("UPDATE songs SET missing = 0 WHERE id % 10 = 0"); }},
      {"songs change album",
       [&] { conn->exec("UPDATE songs SET album_id = (SELECT MIN(id) FROM albums) WHERE id % 7 = 1"); }},
      {"songs lose their album or keep a vanished one",
       [&] {
         conn->exec(
             "PRAGMA foreign_keys = OFF; UPDATE songs SET album_id = NULL WHERE id % 13 = 0;"
             " UPDATE songs SET album_id = 99999 WHERE id % 29 = 0; PRAGMA foreign_keys = ON");
       }},
      {"album artists change",
       [&] { conn->exec("UPDATE albums SET artist_id = (SELECT MAX(id) FROM artists) WHERE id % 3 = 0"); }},
      {"album artists go", [&] { conn->exec("UPDATE albums SET artist_id = NULL WHERE id % 4 = 1"); }},
      {"credits go", [&] { conn->exec("DELETE FROM song_artists WHERE song_id % 6 = 0"); }},
      {"credits come",
       [&] {
         // OR IGNORE skips songs that already credit this artist, so the step adds only the
         // credits that are new.
         conn->exec(
             "INSERT OR IGNORE INTO song_artists (song_id, artist_id) SELECT id, (SELECT MIN(id) FROM artists) FROM "
             "songs"
             " WHERE id % 9 = 0");
       }},
      {"credits move",
       [&] { conn->exec("UPDATE OR IGNORE song_artists SET artist_id = 1 + artist_id % 3 WHERE song_id % 10 = 1"); }},
      {"composer sources change",
       [&] { conn->exec("UPDATE song_composers SET source = 'tag' WHERE song_id % 4 = 0"); }},
      {"composer links go", [&] { conn->exec("DELETE FROM song_composers WHERE song_id % 8 = 3"); }},
      {"songs are retagged",
       [&] {
         // Three songs are rewritten before the totals are looked at, so the changes have to add
         // up correctly within one transaction.
         db::Transaction tx(*conn);
         retag(2, "alpha & zeta", "Album beta", std::string("AA alpha"), std::nullopt);
         retag(4, "New One", "New Album", std::nullopt, std::string("C1; C9"));
         retag(6, "beta", "Album beta", std::string("beta"), std::nullopt);
         tx.commit();
       }},
      {"songs are deleted", [&] { conn->exec("DELETE FROM songs WHERE id % 17 = 0"); }},
      {"an artist is deleted",
       [&] {
         // Takes an artist that is some album's artist, so the delete hits a row in use and not an
         // idle one.
         conn->exec("DELETE FROM artists WHERE id = (SELECT MIN(artist_id) FROM albums WHERE artist_id IS NOT NULL)");
       }},
      {"a composer is deleted",
       [&] { conn->exec("DELETE FROM composers WHERE id = (SELECT MIN(composer_id) FROM song_composers)"); }},
      {"an album vanishes under its songs",
       [&] { conn->exec("PRAGMA foreign_keys = OFF; DELETE FROM albums WHERE id = 2; PRAGMA foreign_keys = ON"); }},
      {"an album comes back with an artist",
       [&] {
         // The album was deleted with foreign keys off, so songs still hold album id 2. Inserting
         // that very id joins them to an album again, now with an artist, without any song being
         // written.
         conn->exec(
             "INSERT INTO albums (id, name, album_key, artist_id) VALUES (2, 'Back', 'back', (SELECT MAX(id) FROM "
             "artists))");
       }},
      {"an album and a song change id",
       [&] {
         // Changes the ids themselves. With foreign keys off the songs keep pointing at album 3
         // and the links at song 10, so rows that were joined come apart and must leave the
         // totals.
         conn->exec(
             "PRAGMA foreign_keys = OFF; UPDATE albums SET id = 5000 WHERE id = 3; UPDATE songs SET id = 7000 WHERE id "
             "= 10;"
             " PRAGMA foreign_keys = ON");
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    expect_link_totals(*conn, what);
    // The later steps build on this state and would only repeat the failure.
    if (::testing::Test::HasFailure()) return;
  }
  // Counted afresh, the totals are the same rows.
  auto rows = [&] {
    std::string out;
    // Joining NULL with || makes the whole text NULL, so quote() writes a missing album as the
    // word NULL and the row still shows.
    auto st = conn->prepare(
        "SELECT artist_id || ':' || quote(album_id) || ':' || songs FROM artist_album_totals UNION ALL"
        " SELECT composer_id || ':' || quote(album_id) || ':' || tagged || ':' || songs FROM composer_album_totals");
    while (st.step()) out += st.get_text(0) + " ";
    return out;
  };
  std::string kept = rows();
  // One trigger is taken away so that install_group_totals finds the set incomplete. The rows it
  // leaves must equal those the triggers had kept up through all the steps.
  conn->exec("DROP TRIGGER group_totals_artist_zero");
  install_group_totals(*conn);
  EXPECT_EQ(rows(), kept);
  EXPECT_TRUE(group_totals_ready(*conn));
}

// Every artist's page (its albums with their totals, its songs) against the
// plain grouped queries, with albums tying on year and name; through the index
// of present songs by album and without it.
void expect_artist_pages(test::TestApp& app, bool indexed) {
  std::vector<int64_t> ids;
  std::vector<std::string> expected;
  {
    auto conn = app.state().db.lock();
    // Puts every second album in one year, so that many of an artist's albums tie there and the
    // name has to decide.
    conn->exec("UPDATE albums SET year = 1991 WHERE id % 2 = 0");
    if (!indexed) conn->exec("DROP INDEX songs_album_totals");
    auto st = conn->prepare("SELECT id FROM artists ORDER BY id");
    while (st.step()) ids.push_back(st.get_i64(0));
    // All expected pages are built while the connection is held; the block then ends, and the
    // commands run afterwards.
    for (int64_t id : ids) {
      // An artist's albums are those they own and those with a song crediting them; UNION removes
      // the overlap. IS gives 0 for an album without an artist where = would give NULL, so such
      // albums sort among the other credited ones.
      auto albums = query_albums(
          *conn,
          "WHERE al.id IN (SELECT id FROM albums WHERE artist_id = ?1 UNION\n"
          "             SELECT s2.album_id FROM songs s2 JOIN song_artists sa ON sa.song_id = s2.id\n"
          "             WHERE sa.artist_id = ?1)\n"
          "         GROUP BY al.id ORDER BY (al.artist_id IS ?1) DESC, al.year DESC, al.name COLLATE NOCASE",
          {id});
      // The plus sign before s.missing keeps SQLite from using an index for that condition, so the
      // rows are found through the id list.
      auto songs =
          query_songs(*conn,
                      "WHERE +s.missing = 0 AND s.id IN (SELECT song_id FROM song_artists WHERE artist_id = ?1\n"
                      "             UNION SELECT s3.id FROM songs s3 JOIN albums a3 ON a3.id = s3.album_id\n"
                      "             WHERE a3.artist_id = ?1)\n"
                      "         ORDER BY s.play_count DESC, al.year DESC, s.title COLLATE NOCASE",
                      {id});
      // An artist without present songs has no page, so the expected text is empty; below, a
      // failed call is turned into "" to match.
      expected.push_back(songs.empty() ? "" : dump_all(albums, album_json) + songs_json(songs).dump());
    }
  }
  ASSERT_GT(ids.size(), 5u);
  for (size_t i = 0; i < ids.size(); ++i) {
    auto [ok, page] = app.call("artist", {{"id", ids[i]}});
    EXPECT_EQ(ok ? page["albums"].dump() + page["songs"].dump() : "", expected[i]) << ids[i] << indexed;
  }
}

TEST_F(library_equivalence, ArtistPageMatchesTheGroupedQueries) { expect_artist_pages(app, true); }

TEST_F(library_equivalence, ArtistPageMatchesTheGroupedQueriesWithoutTheAlbumIndex) { expect_artist_pages(app, false); }

void expect_duplicates_match(test::TestApp& app) {
  std::vector<int64_t> expected;
  {
    auto conn = app.state().db.lock();
    // Two songs are duplicates when title and artist agree after trimming blanks and lowering
    // ASCII letters and their lengths round to the same second. The order uses the exact length
    // and then the path, which fixes the order inside a group.
    auto rows =
        query_songs(*conn,
                    "WHERE s.missing = 0 AND (lower(trim(s.title)), lower(trim(s.artist)), CAST(round(s.duration) AS "
                    "INTEGER)) IN (\n"
                    "             SELECT lower(trim(title)), lower(trim(artist)), CAST(round(duration) AS INTEGER)\n"
                    "             FROM songs WHERE missing = 0 GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)\n"
                    "         ORDER BY lower(trim(s.title)), lower(trim(s.artist)), s.duration, s.path",
                    {});
    for (auto& s : rows) expected.push_back(s.id);
  }
  // Guards against a library without duplicates, where two empty lists would agree.
  ASSERT_GT(expected.size(), 4u);
  auto [ok, groups] = app.call("find_duplicates");
  ASSERT_TRUE(ok) << groups;
  // The groups are laid end to end, as the query returns one flat list; the ids must agree in the
  // order of groups and within them.
  std::vector<int64_t> got;
  for (auto& g : groups) {
    EXPECT_GE(g.size(), 1u);
    for (auto& s : g) got.push_back(s["id"].get<int64_t>());
  }
  EXPECT_EQ(got, expected);
}

TEST_F(library_equivalence, DuplicatesMatchTheGroupingQuery) { expect_duplicates_match(app); }

// Keys that come near each other without being equal, written past the
// scanner (which trims names) as the table allows.
TEST_F(library_equivalence, DuplicatesMatchTheGroupingQueryForNearKeys) {
  struct Row {
    const char* title;  // SQL literals
    const char* artist;
    const char* duration;
  };
  // The fields are pasted into the INSERT as SQL, which lets a row choose its storage type: 7 is a
  // number and '7' a text. Lengths are rounded with halves away from zero: 99.5 and 100.49 give
  // 100, 100.5 and 101.4 give 101, so "Half" makes two pairs. Likewise -0.5 and -1.2 give -1,
  // while -0.4 and 0.4 both give 0.
  const Row rows[] = {
      // ASCII case and blanks: one key.
      {"'Echo'", "'Band'", "100"},
      {"'ECHO'", "'band'", "100.2"},
      {"'  echo '", "' BAND'", "99.6"},
      // A tab is not trimmed, nor a letter beyond ASCII lowered: keys of their own, repeated.
      {"char(9) || 'Echo'", "'Band'", "100"},
      {"char(9) || 'echo'", "'band'", "100"},
      {"'Élan'", "'Band'", "100"},
      {"'élan'", "'Band'", "100"},
      {"'Élan'", "'band'", "100.4"},
      // Lengths each side of a half.
      {"'Half'", "'B'", "99.5"},
      {"'half'", "'B'", "100.49"},
      {"'Half'", "'B'", "100.5"},
      {"'HALF'", "'b'", "101.4"},
      {"'Neg'", "'B'", "-0.5"},
      {"'neg'", "'B'", "-1.2"},
      {"'Neg'", "'B'", "-0.4"},
      {"'neg'", "'B'", "0.4"},
      // A number as title, a whole number as length, empty and blank names.
      {"7", "'B'", "10"},
      {"'7'", "'b'", "10.0"},
      {"''", "''", "5"},
      {"'   '", "' '", "5"},
      {"' '", "''", "5.2"},
      // One present song and its twins marked missing in other ways than 1.
      {"'Gone'", "'B'", "10"},
      {"'Gone'", "'B'", "10"},
      {"'Gone'", "'B'", "10"},
      {"'Gone'", "'B'", "10"},
  };
  {
    auto conn = app.state().db.lock();
    int n = 0;
    for (const Row& r : rows)
      conn->exec(std::string("INSERT INTO songs (path, title, artist, duration, date_added) VALUES ('/L/near/") +
                 std::to_string(n++) + ".mp3', " + r.title + ", " + r.artist + ", " + r.duration + ", 1000)");
    // Counts the earlier rows of this title, so the four get 0, -1, 2 and 'x' in id order. Only 0
    // means present, which leaves one song of the name and therefore no duplicate.
    conn->exec(
        "UPDATE songs SET missing = CASE (SELECT COUNT(*) FROM songs g WHERE g.title = 'Gone' AND g.id < songs.id)"
        " WHEN 1 THEN -1 WHEN 2 THEN 2 WHEN 3 THEN 'x' ELSE 0 END WHERE title = 'Gone'");
  }
  expect_duplicates_match(app);
}

TEST_F(library_equivalence, StatsAndSearchSectionsMatchTheirQueries) {
  int64_t albums = 0, artists = 0;
  std::string search_albums;
  {
    auto conn = app.state().db.lock();
    // COUNT(DISTINCT) skips NULL, so present songs without an album add nothing to the number of
    // albums.
    albums = test::scalar_i64(*conn, "SELECT COUNT(DISTINCT album_id) FROM songs WHERE missing = 0");
    artists =
        test::scalar_i64(*conn, std::string(ARTIST_LINKS_SQL) +
                                    " SELECT COUNT(DISTINCT l.artist_id) FROM links l JOIN songs s ON s.id = l.song_id"
                                    " WHERE s.missing = 0");
    // LIKE ignores case for ASCII letters, so "%a%" also finds a capital A. Albums that match by
    // their own name come before those matching only by display artist, and al.id settles equal
    // names before the cut at 24.
    auto found =
        query_albums(*conn,
                     "WHERE al.name LIKE ?1 OR al.display_artist LIKE ?1\n"
                     "         GROUP BY al.id ORDER BY (al.name LIKE ?1) DESC, al.name COLLATE NOCASE, al.id LIMIT 24",
                     {"%a%"});
    search_albums = dump_all(found, album_json);
  }
  auto [ok, stats] = app.call("library_stats");
  ASSERT_TRUE(ok) << stats;
  EXPECT_EQ(stats["albums"], albums);
  EXPECT_EQ(stats["artists"], artists);
  auto [ok2, found] = app.call("search_library", {{"query", "a"}});
  ASSERT_TRUE(ok2) << found;
  EXPECT_EQ(found["albums"].dump(), search_albums);
}

// The search's artists: name matches first, then by present songs and id, the
// first 12, against the grouped link query; "a" matches more than 12 names.
TEST_F(library_equivalence, SearchArtistsAreTheFirstTwelveOfTheLinkQuery) {
  {
    // Thirty more artists whose names hold an "a", some tying on song count.
    auto conn = app.state().db.lock();
    db::Transaction tx(*conn);
    // i / 60 is 0 for the first sixty songs and 1 for the rest, which moves the last thirty up by
    // one name. Band 0 gets two songs, Bands 1 to 29 three each and Band 30 one, so a large group
    // ties at three and the id must decide who is among the twelve.
    for (int i = 0; i < 90; ++i) {
      auto s = test::scanned("Extra " + std::to_string(i), "Band " + std::to_string(i % 30 + i / 60), "Band album",
                             "/L/extra");
      upsert_song(*conn, "/L/extra/" + std::to_string(i) + ".mp3", s, std::nullopt);
    }
    tx.commit();
    // Far more artists match than the answer may hold, so the cut at twelve is really tested.
    ASSERT_GT(test::scalar_i64(*conn, "SELECT COUNT(*) FROM artists WHERE name LIKE '%a%'"), 30);
  }
  for (const char* query : {"a", "e", "band", "alpha", "guest", "zz"}) {
    auto [ok, found] = app.call("search_library", {{"query", query}});
    ASSERT_TRUE(ok) << found;
    // The search also brings in the artists of its first five albums, even when their own names do
    // not match. The ids are taken from the answer itself, so the expected query starts from the
    // same albums.
    std::vector<int64_t> first_albums;
    for (size_t i = 0; i < found["albums"].size() && i < 5; ++i)
      first_albums.push_back(found["albums"][i]["id"].get<int64_t>());
    auto conn = app.state().db.lock();
    auto expected =
        query_artists(*conn,
                      "WHERE ar.id IN (SELECT id FROM artists WHERE name LIKE ?1 OR id IN (\n"
                      "    SELECT artist_id FROM albums WHERE id IN (SELECT value FROM json_each(?2))))\n"
                      " GROUP BY ar.id ORDER BY (ar.name LIKE ?1) DESC, COUNT(DISTINCT s.id) DESC, ar.id LIMIT 12",
                      {like_pattern(query), db::json_id_array(first_albums)});
    EXPECT_EQ(found["artists"].dump(), dump_all(expected, artist_summary_json)) << query;
  }
}

// A query that nearly every row matches: its songs are the most played present
// matches, ties by id, through the play count index and without it.
TEST_F(library_equivalence, BroadSearchSongsAreTheMostPlayedMatches) {
  auto conn = app.state().db.lock();
  // Six songs in seven get a count from 0 to 3 and the others keep theirs, so equal counts are
  // common and the id has to order them, also around the fiftieth row.
  conn->exec("UPDATE songs SET play_count = id % 4 WHERE id % 7 <> 0");
  for (bool indexed : {true, false}) {
    if (!indexed) conn->exec("DROP INDEX songs_play_order");
    for (const char* query : {"a", "alpha", "z", "b"}) {
      std::vector<int64_t> expected;
      // The full-text index picks the matches and the sort follows; both sides get their match
      // text from the same query word, so only the way of finding the top 50 differs.
      auto st = conn->prepare(
          "SELECT s.id FROM songs s WHERE s.missing = 0 AND s.id IN (SELECT rowid FROM songs_fts WHERE songs_fts MATCH "
          "?1)\n"
          "    ORDER BY s.play_count DESC, s.id LIMIT 50");
      st.bind_values(fts_match_query(query));
      while (st.step()) expected.push_back(st.get_i64(0));
      std::vector<int64_t> got;
      for (const Song& s : search_songs(*conn, query, 1)) got.push_back(s.id);
      EXPECT_EQ(got, expected) << query << indexed;
      // An empty result on both sides would pass the comparison without testing anything.
      EXPECT_FALSE(expected.empty()) << query;
    }
  }
}

// A large folder is read along its index, or in one pass over the table where
// the index could not be made; a small one through the path index.
TEST_F(library_equivalence, FolderListingIsTheSameThroughEitherRead) {
  auto conn = app.state().db.lock();
  for (bool indexed : {true, false}) {
    if (!indexed) conn->exec("DROP INDEX songs_folder_order");
    for (const char* folder : {"/L", "/L/f3", "/"}) {
      // The same folder is listed with the default limit and with 0, which is there to bring about
      // the other way of reading. Songs, totals and sub-folders must come out the same.
      FolderContents a = list_folder(*conn, folder);
      FolderContents b = list_folder(*conn, folder, 0);
      EXPECT_EQ(a.song_ids, b.song_ids) << folder << indexed;
      EXPECT_EQ(a.total_songs, b.total_songs);
      EXPECT_EQ(a.total_duration, b.total_duration);
      // The entries are joined as JSON in the order given, so a difference in order shows as well
      // as one in a field.
      std::string ja, jb;
      for (auto& e : a.folders) ja += folder_entry_json(e).dump();
      for (auto& e : b.folders) jb += folder_entry_json(e).dump();
      EXPECT_EQ(ja, jb) << folder << indexed;
      EXPECT_GT(a.total_songs, 0);
    }
  }
}

// "/L/" is three characters long, so substr from 4 starts at the sub-folder's name:
// "/L/f3/d1/7.mp3" gives "f3/d1/7.mp3", the next slash is at 3, and the first two characters are
// "f3". The LIKE pattern asks for that second slash, which leaves out songs lying directly in /L.
TEST_F(library_equivalence, FolderEntriesMatchTheGroupedPathQuery) {
  auto conn = app.state().db.lock();
  // Each sub-folder of /L: its present songs, their length, and the first cover
  // in path order (the song's own, else its album's).
  auto st = conn->prepare(
      "WITH rows AS (SELECT substr(s.path, 4, instr(substr(s.path, 4), '/') - 1) AS name, s.path, s.duration,\n"
      "                     COALESCE(s.artwork_path, al.artwork_path) AS cover\n"
      "              FROM songs s LEFT JOIN albums al ON al.id = s.album_id\n"
      "              WHERE s.missing = 0 AND s.path LIKE '/L/%/%')\n"
      "SELECT name, COUNT(*), SUM(duration),\n"
      "       (SELECT cover FROM rows r WHERE r.name = g.name AND cover IS NOT NULL ORDER BY path LIMIT 1)\n"
      "FROM rows g GROUP BY name ORDER BY lower(name), MIN(path)");
  // Lengths are written as JSON numbers, which keep every digit needed to read the same value
  // back, so the totals must be equal exactly and not just nearly. A folder without any cover is
  // shown as "-".
  std::string expected;
  while (st.step())
    expected += st.get_text(0) + ":" + std::to_string(st.get_i64(1)) + ":" + Json(st.get_f64(2)).dump() + ":" +
                st.opt_text(3).value_or("-") + ";";
  ASSERT_FALSE(expected.empty());
  for (bool indexed : {true, false}) {
    if (!indexed) conn->exec("DROP INDEX songs_folder_order");
    // The library is far smaller than 8000 songs, so the two limits lie on either side of its
    // size. Together with the index loop this gives four runs against one expected text.
    for (int64_t limit : {int64_t{8000}, int64_t{0}}) {
      std::string got;
      for (const FolderEntry& e : list_folder(*conn, "/L", limit).folders)
        got += e.name + ":" + std::to_string(e.song_count) + ":" + Json(e.duration).dump() + ":" +
               e.artwork_path.value_or("-") + ";";
      EXPECT_EQ(got, expected) << limit << indexed;
    }
  }
}

}  // namespace

TEST_F(library_equivalence, SongOrderHoldsForValuesOfEveryKind) {
  // The updates run in turn and overlap: song 221 is divisible by 13 and 17, and its NULL album
  // stays NULL when 0.5 is added. SQLite sorts NULL first, then numbers, texts and blobs, so 42
  // comes before every album name in text. NOCASE works on texts alone: 'aa' and 'AA' are equal,
  // while the two blobs stay different.
  auto conn = app.state().db.lock();
  // Songs without album, with a vanished one or with an album id that is no
  // row id (a fraction, a text), a number as an album name, a blob and a NULL
  // as titles, a fractional year, mixed-case artists, blobs and texts of one
  // name in either case as artists.
  conn->exec(
      "PRAGMA foreign_keys = OFF;"
      "UPDATE songs SET album_id = NULL WHERE id % 13 = 0;"
      "UPDATE songs SET album_id = 99999 WHERE id % 29 = 0;"
      "UPDATE songs SET album_id = album_id + 0.5 WHERE id % 17 = 0;"
      "UPDATE songs SET album_id = 'x' || album_id WHERE id % 19 = 0;"
      "UPDATE albums SET name = 42 WHERE id = 2;"
      "UPDATE albums SET name = x'41ff' WHERE id = 3;"
      "UPDATE songs SET title = x'00ff' WHERE id = 5;"
      "UPDATE songs SET title = 7 WHERE id = 8;"
      "UPDATE songs SET year = 1991.5 WHERE id = 7;"
      "UPDATE songs SET artist = upper(artist) WHERE id % 7 = 0;"
      "UPDATE songs SET artist = x'4141' WHERE id IN (11, 22);"
      "UPDATE songs SET artist = x'6161' WHERE id = 33;"
      "UPDATE songs SET artist = CASE id % 2 WHEN 0 THEN 'aa' ELSE 'AA' END WHERE id IN (44, 55, 66);"
      "PRAGMA foreign_keys = ON;");
  for (bool indexed : {true, false}) {
    if (!indexed) drop_order_indexes(*conn);
    // Only the sorts that read the altered columns are repeated here. EXPECT lets the remaining
    // combinations run after a failure, which shows which orders are affected.
    for (const char* sort : {"title", "artist", "album", "year"}) {
      for (bool desc : {false, true}) {
        std::vector<int64_t> expected = sql_song_order(*conn, sort, desc);
        EXPECT_EQ(sorted_song_ids(*conn, sort, desc, 0, -1), expected) << sort << desc << indexed;
      }
    }
  }
}
