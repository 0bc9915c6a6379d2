// The library clean-up after a scan gives, table by table, what the plain
// statements give (albums without songs deleted, every album's year, artwork
// and display artist recomputed, unused artists, genres and composers deleted),
// and writes nothing when nothing changed. While nothing it reads has changed
// since its last run, it does not run at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "lib/data_versions.hpp"
#include "lib/database.hpp"
#include "scanner/ingest.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

// The yardstick for run_library_cleanup. The order matters: empty albums go first, because an
// artist named by a remaining album is kept. The display artist is the owner's name, else the one
// artist of the songs present or 'Various Artists', else the greatest artist name among all songs.
// The plus in +missing keeps SQLite from using an index for that term and does not change the
// result.
const char* const kPlainCleanup =
    "BEGIN IMMEDIATE;\n"
    "DELETE FROM albums WHERE id NOT IN (SELECT album_id FROM songs WHERE album_id IS NOT NULL);\n"
    "UPDATE albums SET\n"
    "    year = (SELECT MAX(year) FROM songs WHERE album_id = albums.id),\n"
    "    artwork_path = (SELECT artwork_path FROM songs WHERE album_id = albums.id\n"
    "                    AND artwork_path IS NOT NULL\n"
    "                    ORDER BY missing, disc_number, track_number LIMIT 1),\n"
    "    display_artist = COALESCE(\n"
    "        (SELECT name FROM artists WHERE id = albums.artist_id),\n"
    "        (SELECT CASE WHEN COUNT(DISTINCT artist) > 1 THEN 'Various Artists' ELSE MAX(artist) END\n"
    "         FROM songs WHERE album_id = albums.id AND +missing = 0),\n"
    "        (SELECT MAX(artist) FROM songs WHERE album_id = albums.id));\n"
    "DELETE FROM artists\n"
    "    WHERE id NOT IN (SELECT artist_id FROM song_artists)\n"
    "      AND id NOT IN (SELECT artist_id FROM albums WHERE artist_id IS NOT NULL);\n"
    "DELETE FROM genres WHERE id NOT IN (SELECT genre_id FROM songs WHERE genre_id IS NOT NULL);\n"
    "DELETE FROM composers WHERE id NOT IN (SELECT composer_id FROM song_composers);\n"
    "COMMIT;";

// Each album tests one rule. Album 1 has Ann and Bob present, so it becomes 'Various Artists',
// year 2003, cover /a.jpg: missing songs sort last, then track 1 comes before track 2. Album 2 has
// no songs and goes. Album 3 takes its owner's name, and loses /old.jpg as its song has no cover.
// Album 4 has missing songs alone, so the last fallback gives 'Fay', with year 1981 and /e.jpg.
// Album 5 is right already. Artist 4 stays because album 3 names it, though no song does.
const char* const kLibrary = R"SQL(
INSERT INTO artists (id, name, name_key) VALUES (1, 'Ann', 'ann'), (2, 'Bob', 'bob'), (3, 'Unused', 'unused'),
  (4, 'Album Only', 'album only');
INSERT INTO genres (id, name, name_key) VALUES (1, 'Rock', 'rock'), (2, 'Unused', 'unused');
INSERT INTO composers (id, name, name_key) VALUES (1, 'Bach', 'bach'), (2, 'Unused', 'unused');
INSERT INTO albums (id, name, album_key, artist_id, display_artist, year, artwork_path) VALUES
  (1, 'Mixed', 'mixed', NULL, 'stale', 1900, NULL),
  (2, 'Empty', 'empty', NULL, NULL, NULL, NULL),
  (3, 'Owned', 'owned', 4, NULL, NULL, '/old.jpg'),
  (4, 'All missing', 'all missing', NULL, NULL, NULL, NULL),
  (5, 'Settled', 'settled', NULL, 'Ann', 2001, '/s.jpg');
INSERT INTO songs (id, path, title, artist, album_id, genre_id, year, track_number, disc_number, artwork_path,
                   date_added, missing) VALUES
  (1, '/m/1', 'a', 'Ann', 1, 1, 1999, 2, 1, '/b.jpg', 0, 0),
  (2, '/m/2', 'b', 'Bob', 1, NULL, 2003, 1, 1, '/a.jpg', 0, 0),
  (3, '/m/3', 'c', 'Cy', 1, NULL, NULL, 1, 1, '/gone.jpg', 0, 1),
  (4, '/m/4', 'd', 'Dee', 3, NULL, 2010, NULL, NULL, NULL, 0, 0),
  (5, '/m/5', 'e', 'Eve', 4, NULL, 1980, 1, 1, '/e.jpg', 0, 1),
  (6, '/m/6', 'f', 'Fay', 4, NULL, 1981, 2, 1, NULL, 0, 1),
  (7, '/m/7', 'g', 'Ann', 5, NULL, 2001, 1, 1, '/s.jpg', 0, 0);
INSERT INTO song_artists (song_id, artist_id) VALUES (1, 1), (2, 2);
INSERT INTO song_composers (song_id, composer_id, source) VALUES (1, 1, 'tag');
)SQL";

// Turns the four tables the clean-up changes into one text, in id order, so that comparing two
// databases is one string comparison and a failure shows the rows.
std::string dump(db::Connection& conn) {
  std::string out;
  for (const char* sql : {"SELECT id, name, artist_id, display_artist, year, artwork_path FROM albums ORDER BY id",
                          "SELECT id, name FROM artists ORDER BY id", "SELECT id, name FROM genres ORDER BY id",
                          "SELECT id, name FROM composers ORDER BY id"}) {
    auto st = conn.prepare(sql);
    while (st.step()) {
      for (int c = 0; c < st.column_count(); ++c) {
        // A null is written out as its own word, so it cannot pass for an empty text.
        if (st.is_null(c))
          out += "<null>";
        else if (st.column_type(c) == SQLITE_INTEGER)
          out += std::to_string(st.get_i64(c));
        else
          out += st.get_text(c);
        out += "|";
      }
      out += "\n";
    }
    out += "--\n";
  }
  return out;
}

// The library in two files, one cleaned by the plain statements, one by ours.
struct PlainAndOurs {
  // Declared before the connections because their initialisers use it, and because members are
  // destroyed in reverse order: both databases are closed before the folder object goes.
  test::TempDir dir;
  db::Connection plain = open_database((dir / "plain.db").string());
  db::Connection ours = open_database((dir / "ours.db").string());
  PlainAndOurs() {
    for (db::Connection* c : {&plain, &ours}) {
      migrate_database(*c);
      c->exec(kLibrary);
    }
  }
  // Cleans both databases, so a following dump of each must match.
  void clean() {
    plain.exec(kPlainCleanup);
    scanner::run_library_cleanup(ours);
  }
};

TEST(scanner_cleanup, GivesWhatThePlainStatementsGiveAndWritesNothingTheSecondTime) {
  PlainAndOurs both;
  db::Connection& plain = both.plain;
  db::Connection& ours = both.ours;
  both.clean();
  EXPECT_EQ(dump(ours), dump(plain));
  // Equal dumps alone could also come from two clean-ups that did nothing. Album 1 starts as
  // 'stale', so this text shows that the display artist was recomputed.
  EXPECT_NE(dump(ours).find("Various Artists"), std::string::npos);

  // Nothing changed since: nothing is written, so kept reads stay.
  auto before = data_version_of(ours);
  scanner::run_library_cleanup(ours);
  EXPECT_EQ(data_version_of(ours), before);

  // A song moved to another album, one gone missing: the same again.
  for (db::Connection* c : {&plain, &ours})
    c->exec("UPDATE songs SET album_id = 5 WHERE id = 4; UPDATE songs SET missing = 1 WHERE id = 2");
  // Song 4 leaves album 3 empty, so that album goes, and with it the last use of artist 4. Album 5
  // now holds Ann and Dee and becomes 'Various Artists' with year 2010. Album 1 has Ann alone
  // present and takes her name and /b.jpg, but keeps 2003, since the year counts missing songs
  // too.
  plain.exec(kPlainCleanup);
  scanner::run_library_cleanup(ours);
  EXPECT_EQ(dump(ours), dump(plain));
}

// How many statements deleting albums the connection prepares while set.
class AlbumDeletes {
 public:
  // SQLite calls the authorizer while it compiles a statement, so this counts statements prepared
  // and not rows deleted: a clean-up that finds nothing to delete is still seen. SQLite keeps the
  // address of n_, so the object must stay where it is until the destructor takes the callback
  // off.
  explicit AlbumDeletes(db::Connection& conn) : conn_(conn) { sqlite3_set_authorizer(conn.raw(), &count, &n_); }
  ~AlbumDeletes() { sqlite3_set_authorizer(conn_.raw(), nullptr, nullptr); }
  int n() const { return n_; }

 private:
  static int count(void* n, int action, const char* table, const char*, const char*, const char*) {
    // The table name is null for some other actions, so it is tested before the string is built.
    // Returning SQLITE_OK lets every statement through; the callback just watches.
    if (action == SQLITE_DELETE && table && std::string(table) == "albums") ++*static_cast<int*>(n);
    return SQLITE_OK;
  }
  db::Connection& conn_;
  int n_ = 0;
};

TEST(scanner_cleanup, RunsAgainOnlyAfterAChangeToWhatItReadsAndThenGivesWhatThePlainStatementsGive) {
  struct Case {
    const char* what;
    const char* change;
    bool runs;
  };
  // The cases that must not run touch columns and tables the clean-up does not read. The title is
  // an exception the other way: the plain statements do not read it either, yet changing it is
  // expected to bring a run, which costs time but gives the same result.
  const Case cases[] = {
      {"nothing", "", false},
      {"plays, a rating and a favourite",
       "UPDATE songs SET play_count = 3, last_played = 9, rating = 4, favorite = 1 WHERE id = 1;\n"
       "INSERT INTO play_history (song_id, played_at) VALUES (1, 9)",
       false},
      {"a measured loudness", "UPDATE songs SET loudness = -9, peak = 0.9, loudness_state = 1 WHERE id = 2", false},
      {"a song gone missing", "UPDATE songs SET missing = 1 WHERE id = 2", true},
      {"the last song of an album deleted", "DELETE FROM songs WHERE id = 7", true},
      {"a song's year and cover", "UPDATE songs SET year = 2020, artwork_path = '/n.jpg' WHERE id = 4", true},
      {"an album artist renamed", "UPDATE artists SET name = 'Owner' WHERE id = 4", true},
      {"a genre's last song moved to none", "UPDATE songs SET genre_id = NULL WHERE id = 1", true},
      {"a composer's last link", "DELETE FROM song_composers", true},
      {"a title only", "UPDATE songs SET title = 'z' WHERE id = 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New databases for each case, so that changes do not add up from one to the next.
    PlainAndOurs both;
    // Brings both up to date first; after this the case's change is the one reason left for
    // another run.
    both.clean();
    // The change made on another connection, as the program's commands make theirs.
    const std::string change = std::string("BEGIN;") + c.change + ";COMMIT;";
    both.plain.exec(change);
    open_database((both.dir / "ours.db").string()).exec(change);
    // Set after the first clean-up so that its deletes are not counted. The plain statements run
    // on the other connection and do not reach this counter.
    AlbumDeletes deletes(both.ours);
    both.clean();
    EXPECT_EQ(deletes.n() > 0, c.runs);
    // Checked for skipped runs as well: leaving the clean-up out is right only where the plain
    // statements would change nothing either.
    EXPECT_EQ(dump(both.ours), dump(both.plain));
  }
}

}  // namespace
