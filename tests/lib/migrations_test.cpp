/*
 * Runs the migrations against real database files in temporary folders and inspects the result
 * through SQLite's own catalogue. A freshly migrated database serves as the reference: old layouts
 * are built by hand from SQL scripts, stamped with a version number, migrated, and compared with
 * it column by column and object by object. The remaining tests cover a step that fails midway,
 * what deleting a song takes with it, and the settings a connection has after opening.
 */
#include <gtest/gtest.h>

#include "lib/database.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::TempDir;

namespace {

// Describes each column as "name type notnull default", with "-" where there is no default, so a
// NOT NULL text column defaulting to 'A' reads "side TEXT 1 'A'". Rows come in cid order, which
// makes back() the last column and makes a differing column order count as a difference. An
// unknown table gives an empty list.
std::vector<std::string> columns(db::Connection& c, const std::string& table) {
  std::vector<std::string> out;
  auto st = c.prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1) ORDER BY cid");
  st.bind(1, table);
  while (st.step()) {
    out.push_back(st.get_text(0) + " " + st.get_text(1) + " " + std::to_string(st.get_i64(2)) + " " +
                  st.opt_text(3).value_or("-"));
  }
  return out;
}

// Lists tables, indexes and triggers as "type name", sorted. Left out are SQLite's internal
// objects, such as automatic indexes, and the shadow tables FTS5 creates behind songs_fts;
// songs_fts itself stays, since the pattern needs more characters after it.
std::vector<std::string> schema_objects(db::Connection& c) {
  std::vector<std::string> out;
  auto st = c.prepare(
      "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' AND name NOT LIKE "
      "'songs_fts_%' ORDER BY type, name");
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

int64_t count(db::Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  st.step();
  return st.get_i64(0);
}

// The first released schema, as an old database holds it.
const char* kVersion1 = R"SQL(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE artists (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE genres (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE albums (id INTEGER PRIMARY KEY, name TEXT NOT NULL, album_key TEXT NOT NULL UNIQUE,
  artist_id INTEGER REFERENCES artists(id) ON DELETE SET NULL, display_artist TEXT, year INTEGER, artwork_path TEXT);
CREATE TABLE songs (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, title TEXT NOT NULL, artist TEXT NOT NULL,
  album_artist TEXT, album_id INTEGER REFERENCES albums(id), genre_id INTEGER REFERENCES genres(id), year INTEGER,
  track_number INTEGER, disc_number INTEGER, duration REAL NOT NULL DEFAULT 0, artwork_path TEXT,
  file_size INTEGER NOT NULL DEFAULT 0, file_mtime INTEGER NOT NULL DEFAULT 0, date_added INTEGER NOT NULL,
  favorite INTEGER NOT NULL DEFAULT 0, play_count INTEGER NOT NULL DEFAULT 0, last_played INTEGER,
  missing INTEGER NOT NULL DEFAULT 0);
CREATE INDEX songs_album ON songs(album_id, disc_number, track_number);
CREATE INDEX songs_genre ON songs(genre_id);
CREATE INDEX songs_missing ON songs(missing);
CREATE INDEX songs_last_played ON songs(last_played);
CREATE TABLE song_artists (song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
  artist_id INTEGER NOT NULL REFERENCES artists(id) ON DELETE CASCADE, PRIMARY KEY (song_id, artist_id));
CREATE INDEX song_artists_artist ON song_artists(artist_id);
CREATE TABLE playlists (id INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL DEFAULT 'normal', rules TEXT,
  created_at INTEGER NOT NULL);
CREATE TABLE playlist_songs (id INTEGER PRIMARY KEY, playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
  song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE, position INTEGER NOT NULL);
CREATE INDEX playlist_songs_order ON playlist_songs(playlist_id, position);
CREATE TABLE play_history (id INTEGER PRIMARY KEY, song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
  played_at INTEGER NOT NULL);
CREATE INDEX play_history_time ON play_history(played_at);
CREATE VIRTUAL TABLE songs_fts USING fts5(title, artist, album, genre, tokenize = 'unicode61 remove_diacritics 2');
INSERT INTO songs (path, title, artist, date_added, file_mtime) VALUES ('/m/a.mp3', 'A', 'Ann', 1, 1234);
INSERT INTO playlists (name, kind, created_at) VALUES ('Mine', 'normal', 1);
)SQL";

// Goes on top of kVersion1, because it alters the songs table made there. Its columns must stand
// in the order the migration adds them, or the comparison with a fresh database fails.
const char* kVersion4And5 = R"SQL(
ALTER TABLE songs ADD COLUMN rating INTEGER NOT NULL DEFAULT 0;
ALTER TABLE songs ADD COLUMN composer TEXT;
CREATE TABLE composers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE song_composers (song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
  composer_id INTEGER NOT NULL REFERENCES composers(id) ON DELETE CASCADE, source TEXT NOT NULL,
  PRIMARY KEY (song_id, composer_id));
CREATE INDEX song_composers_composer ON song_composers(composer_id);
CREATE TABLE tag_backups (id INTEGER PRIMARY KEY, batch_id INTEGER NOT NULL, song_id INTEGER NOT NULL,
  path TEXT NOT NULL, tags_json TEXT NOT NULL, cover BLOB, taken_at INTEGER NOT NULL);
CREATE INDEX tag_backups_batch ON tag_backups(batch_id);
ALTER TABLE songs ADD COLUMN loudness REAL;
ALTER TABLE songs ADD COLUMN peak REAL;
ALTER TABLE songs ADD COLUMN loudness_state INTEGER NOT NULL DEFAULT 0;
CREATE INDEX songs_loudness_state ON songs(loudness_state);
)SQL";

}  // namespace

TEST(Migrations, FreshDatabaseReachesVersion6WithTheTwoSeededPlaylists) {
  TempDir dir;
  auto c = open_database((dir / "library.db").string());
  migrate_database(c);
  EXPECT_EQ(schema_version(c), 6);
  auto st = c.prepare("SELECT name, kind FROM playlists ORDER BY id");
  std::vector<std::string> rows;
  while (st.step()) rows.push_back(st.get_text(0) + "/" + st.get_text(1));
  EXPECT_EQ(rows, (std::vector<std::string>{"Recently Added/smart", "Most Played/smart"}));
  EXPECT_EQ(columns(c, "songs").back(), "loudness_state INTEGER 1 0");
  EXPECT_EQ(columns(c, "playlist_songs").back(), "side TEXT 1 'A'");

  // Running it again at version 6 changes nothing and seeds nothing.
  migrate_database(c);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM playlists"), 2);
}

struct OldVersion {
  int version;
  // Whether kVersion4And5 is applied before migrating, so that the layout matches the stamped
  // version.
  bool has_v4_and_v5;
  // Whether migrating is expected to set the song's file_mtime from 1234 to 0.
  bool mtime_reset;
};

class MigrateOld : public ::testing::TestWithParam<OldVersion> {};

TEST_P(MigrateOld, ReachesTheSameLayoutAsAFreshDatabaseWithoutSeeding) {
  const OldVersion p = GetParam();
  TempDir dir;
  auto fresh = open_database((dir / "fresh.db").string());
  migrate_database(fresh);

  auto old = open_database((dir / "old.db").string());
  old.exec(kVersion1);
  // At version 1 the migration has to drop this table, as the fresh database has none; from
  // version 3 on it survives.
  old.exec("CREATE TABLE youtube_links (id INTEGER PRIMARY KEY)");
  if (p.has_v4_and_v5) old.exec(kVersion4And5);
  old.exec("PRAGMA user_version = " + std::to_string(p.version));

  migrate_database(old);
  EXPECT_EQ(schema_version(old), 6);
  for (const char* table : {"songs", "playlists", "playlist_songs", "composers", "song_composers", "tag_backups",
                            "radio_stations", "play_history"}) {
    EXPECT_EQ(columns(old, table), columns(fresh, table)) << table;
  }
  auto objects = schema_objects(old);
  auto want = schema_objects(fresh);
  if (p.version >= 3) {
    // Step 3 ran before this database was made, so its old table stays, and
    // its changes are counted like any other table's.
    want.push_back("table youtube_links");
    for (const char* event : {"delete", "insert", "update"})
      want.push_back(std::string("trigger data_versions_youtube_links_") + event);
    // The table and its three triggers were appended at the end, while schema_objects returns
    // sorted text; without sorting, equal sets would compare as different.
    std::sort(want.begin(), want.end());
  }
  EXPECT_EQ(objects, want);
  // kVersion1 inserts one playlist, "Mine"; seeding would raise the count to 3.
  EXPECT_EQ(count(old, "SELECT COUNT(*) FROM playlists"), 1) << "an existing database is never seeded";
  EXPECT_EQ(count(old, "SELECT file_mtime FROM songs"), p.mtime_reset ? 0 : 1234);
}

// Version 1 runs the steps from 2 on, version 3 those from 4 on, and version 5 only step 6. The
// file_mtime reset therefore falls in step 4 or 5: the first two cases end at 0, the last keeps
// 1234.
INSTANTIATE_TEST_SUITE_P(Versions, MigrateOld,
                         ::testing::Values(OldVersion{1, false, true}, OldVersion{3, false, true},
                                           OldVersion{5, true, false}));

TEST(Migrations, AFailingStepLeavesTheLastCompletedVersion) {
  TempDir dir;
  auto c = open_database((dir / "library.db").string());
  c.exec(kVersion1);
  // A table that step 4 creates already exists, so step 4 fails after step 3 committed.
  c.exec("CREATE TABLE composers (id INTEGER PRIMARY KEY); PRAGMA user_version = 2;");
  EXPECT_THROW(migrate_database(c), AppError);
  EXPECT_EQ(schema_version(c), 3);
  // The rating column belongs to the failed step. Had it remained, a later run would stop on a
  // duplicate column.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM pragma_table_info('songs') WHERE name = 'rating'"), 0);
}

// Relies on open_database turning foreign keys on, without which no cascade runs, and on the
// seeded playlist with id 1, which the playlist_songs row refers to.
TEST(Migrations, DeletingASongCascadesButKeepsBackupsAndFullTextRows) {
  TempDir dir;
  auto c = open_database((dir / "library.db").string());
  migrate_database(c);
  c.exec(R"SQL(
    INSERT INTO songs (id, path, title, artist, date_added) VALUES (1, '/m/a.mp3', 'A', 'Ann', 1);
    INSERT INTO artists (id, name, name_key) VALUES (1, 'Ann', 'ann');
    INSERT INTO song_artists VALUES (1, 1);
    INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES (1, 1, 0);
    INSERT INTO play_history (song_id, played_at) VALUES (1, 5);
    INSERT INTO tag_backups (batch_id, song_id, path, tags_json, taken_at) VALUES (1, 1, '/m/a.mp3', '{}', 1);
    INSERT INTO songs_fts (rowid, title, artist, album, genre) VALUES (1, 'A', 'Ann', '', '');
    DELETE FROM songs WHERE id = 1;
  )SQL");
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM song_artists"), 0);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM playlist_songs"), 0);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM play_history"), 0);
  // The song_id in tag_backups is a plain number without a foreign key, so a backup outlives its
  // song.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM tag_backups"), 1);
  // A virtual table cannot take part in foreign keys: code that deletes a song must remove its
  // full-text row itself.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM songs_fts"), 1);
}

// WAL mode is stored in the database file, but foreign_keys and busy_timeout belong to the
// connection and have to be set at each opening. The timeout is in milliseconds, so 15000 waits up
// to 15 seconds for a lock.
TEST(Migrations, OpenSetsWalForeignKeysAndBusyTimeout) {
  TempDir dir;
  auto c = open_database((dir / "library.db").string());
  auto mode = c.prepare("PRAGMA journal_mode");
  mode.step();
  EXPECT_EQ(mode.get_text(0), "wal");
  EXPECT_EQ(count(c, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(count(c, "PRAGMA busy_timeout"), 15000);
}
