#include "lib/database.hpp"

#include <sqlite3.h>

#include "lib/data_versions.hpp"
#include "lib/group_totals.hpp"
#include "lib/kept_answers.hpp"

namespace orvanta {

namespace {

// Version 1: the first schema. songs_fts is written by the program itself.
const char* const kStep1 = R"SQL(
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE artists (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE
);
CREATE TABLE genres (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE
);
CREATE TABLE albums (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    album_key TEXT NOT NULL UNIQUE,
    artist_id INTEGER REFERENCES artists(id) ON DELETE SET NULL,
    display_artist TEXT,
    year INTEGER,
    artwork_path TEXT
);
CREATE TABLE songs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL,
    artist TEXT NOT NULL,
    album_artist TEXT,
    album_id INTEGER REFERENCES albums(id),
    genre_id INTEGER REFERENCES genres(id),
    year INTEGER,
    track_number INTEGER,
    disc_number INTEGER,
    duration REAL NOT NULL DEFAULT 0,
    artwork_path TEXT,
    file_size INTEGER NOT NULL DEFAULT 0,
    file_mtime INTEGER NOT NULL DEFAULT 0,
    date_added INTEGER NOT NULL,
    favorite INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0,
    last_played INTEGER,
    missing INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX songs_album ON songs(album_id, disc_number, track_number);
CREATE INDEX songs_genre ON songs(genre_id);
CREATE INDEX songs_missing ON songs(missing);
CREATE INDEX songs_last_played ON songs(last_played);
CREATE TABLE song_artists (
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    artist_id INTEGER NOT NULL REFERENCES artists(id) ON DELETE CASCADE,
    PRIMARY KEY (song_id, artist_id)
);
CREATE INDEX song_artists_artist ON song_artists(artist_id);
CREATE TABLE playlists (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    kind TEXT NOT NULL DEFAULT 'normal',
    rules TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE playlist_songs (
    id INTEGER PRIMARY KEY,
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    position INTEGER NOT NULL
);
CREATE INDEX playlist_songs_order ON playlist_songs(playlist_id, position);
CREATE TABLE play_history (
    id INTEGER PRIMARY KEY,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    played_at INTEGER NOT NULL
);
CREATE INDEX play_history_time ON play_history(played_at);
CREATE VIRTUAL TABLE songs_fts USING fts5(
    title, artist, album, genre,
    tokenize = 'unicode61 remove_diacritics 2'
);
)SQL";

const char* const kStep3 = "DROP TABLE IF EXISTS youtube_links;";

const char* const kStep4 = R"SQL(
ALTER TABLE songs ADD COLUMN rating INTEGER NOT NULL DEFAULT 0;
ALTER TABLE songs ADD COLUMN composer TEXT;
CREATE TABLE composers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE
);
CREATE TABLE song_composers (
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    composer_id INTEGER NOT NULL REFERENCES composers(id) ON DELETE CASCADE,
    source TEXT NOT NULL,
    PRIMARY KEY (song_id, composer_id)
);
CREATE INDEX song_composers_composer ON song_composers(composer_id);
CREATE TABLE tag_backups (
    id INTEGER PRIMARY KEY,
    batch_id INTEGER NOT NULL,
    song_id INTEGER NOT NULL,
    path TEXT NOT NULL,
    tags_json TEXT NOT NULL,
    cover BLOB,
    taken_at INTEGER NOT NULL
);
CREATE INDEX tag_backups_batch ON tag_backups(batch_id);
UPDATE songs SET file_mtime = 0;
)SQL";

const char* const kStep5 = R"SQL(
ALTER TABLE songs ADD COLUMN loudness REAL;
ALTER TABLE songs ADD COLUMN peak REAL;
ALTER TABLE songs ADD COLUMN loudness_state INTEGER NOT NULL DEFAULT 0;
CREATE INDEX songs_loudness_state ON songs(loudness_state);
)SQL";

const char* const kStep6 = R"SQL(
ALTER TABLE playlists ADD COLUMN meta TEXT;
ALTER TABLE playlist_songs ADD COLUMN side TEXT NOT NULL DEFAULT 'A';
CREATE INDEX play_history_song ON play_history(song_id);
CREATE TABLE radio_stations (
    id INTEGER PRIMARY KEY,
    uuid TEXT UNIQUE,
    name TEXT NOT NULL,
    url TEXT NOT NULL,
    homepage TEXT,
    favicon TEXT,
    country TEXT,
    codec TEXT,
    bitrate INTEGER,
    tags TEXT,
    added_at INTEGER NOT NULL
);
)SQL";

struct Seed {
  const char* name;
  const char* rules;
};
const Seed kSeeds[] = {
    {"Recently Added",
     R"({"match":"all","rules":[{"field":"date_added","op":"within_days","value":30}],"sort":"date_added","limit":200})"},
    {"Most Played",
     R"({"match":"all","rules":[{"field":"play_count","op":"gte","value":1}],"sort":"play_count","limit":100})"},
};

// One step: its statements and its version number in one transaction, so a step
// either completes with its version written or leaves the database as it was.
void run_step(db::Connection& conn, const char* statements, int version, bool seed) {
  conn.exec("BEGIN");
  try {
    conn.exec(statements);
    if (seed) {
      // The seeded smart playlists go in with the first step, so a crash cannot
      // leave a new database without them.
      for (const Seed& s : kSeeds) {
        conn.prepare("INSERT INTO playlists (name, kind, rules, created_at) VALUES (?1, 'smart', ?2, ?3)")
            .bind_values(s.name, s.rules, db::now_seconds())
            .exec();
      }
    }
    conn.exec("PRAGMA user_version = " + std::to_string(version) + "; COMMIT;");
  } catch (...) {
    try {
      conn.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

db::Connection open_database(const std::string& path) {
  db::Connection conn(path);
  sqlite3_busy_timeout(conn.raw(), 15000);
  {
    auto st = conn.prepare("PRAGMA journal_mode = WAL");
    st.step();
  }
  conn.exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
  // A larger page cache than SQLite's 2 MB default: the library's queries walk
  // whole tables of 100,000 songs.
  conn.exec("PRAGMA cache_size = -65536;");
  return conn;
}

db::Connection open_side_reader(const std::string& path) {
  db::Connection conn = open_database(path);
  conn.exec("PRAGMA query_only = 1");
  conn.exec("PRAGMA mmap_size = 268435456");
  return conn;
}

int schema_version(db::Connection& conn) {
  auto st = conn.prepare("PRAGMA user_version");
  st.step();
  return static_cast<int>(st.get_i64(0));
}

void migrate_database(db::Connection& conn) {
  int v = schema_version(conn);
  if (v <= 0) run_step(conn, kStep1, 1, true);
  if (v <= 2) run_step(conn, kStep3, 3, false);
  if (v <= 3) run_step(conn, kStep4, 4, false);
  if (v <= 4) run_step(conn, kStep5, 5, false);
  if (v <= 5) run_step(conn, kStep6, 6, false);
  // Not part of the versioned schema: the moved-file lookup of every upsert
  // (missing rows of one size) would otherwise scan all missing songs, which
  // makes a scan of many new files quadratic in a library with many missing ones.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_moved_lookup ON songs(missing, file_size)");
  // Nor these two of the listening statistics: the well-liked present songs
  // (favourites and four stars up) in the order their forgotten ones are shown,
  // so that the first twenty are found without reading every such song; and the
  // plays by time with their songs, so that a period's plays are one range of
  // one index. The first replaces an earlier index of the well-liked songs.
  conn.exec("DROP INDEX IF EXISTS songs_well_liked");
  conn.exec(
      "CREATE INDEX IF NOT EXISTS songs_well_liked_order ON songs(play_count DESC, rating DESC, id, last_played)"
      " WHERE missing = 0 AND (favorite = 1 OR rating >= 4)");
  conn.exec("CREATE INDEX IF NOT EXISTS play_history_time_song ON play_history(played_at, song_id)");
  // Nor the orders of the song list: walked along these, the title, artist and
  // year orders read no table row and sort only the songs that tie on the
  // leading key. The row id, last in every index, keeps ties in id order.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_title_order ON songs(missing, title COLLATE NOCASE)");
  conn.exec(
      "CREATE INDEX IF NOT EXISTS songs_artist_order ON songs(missing, artist COLLATE NOCASE, album_id, disc_number,\n"
      "    track_number)");
  conn.exec("CREATE INDEX IF NOT EXISTS songs_year_order ON songs(missing, year, album_id, disc_number, track_number)");
  // Nor the most played first, for the search's songs when nearly every song
  // matches: the walk stops at the 50th match.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_play_order ON songs(missing, play_count DESC)");
  // Nor the newest added first, for the lists of recently added songs: their
  // count (asked on every search that matches their name) is one short range
  // of this index instead of a pass over every song, and their songs come in
  // this order (date added, then id, both descending) without a sort.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_added_order ON songs(missing, date_added)");
  // Nor the albums' loudness averages that every list of song records carries:
  // read from this index alone instead of from every song row of each album.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_album_loudness ON songs(album_id, loudness) WHERE loudness IS NOT NULL");
  // Nor the album grid's totals (songs, duration, newest added per album): read
  // from this index alone instead of from every wide song row.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_album_totals ON songs(missing, album_id, duration, date_added)");
  // Nor a large folder's listing (songs, length and first cover per sub-folder):
  // read in path order from this index alone.
  conn.exec("CREATE INDEX IF NOT EXISTS songs_folder_order ON songs(missing, path, duration, artwork_path, album_id)");
  // Nor the artists' and composers' song counts per album, kept by triggers.
  install_group_totals(conn);
  // Nor the entries of a list in the order they are shown (side, position, then
  // id, which every index holds last): a list is read with its songs in one walk.
  // It replaces the index by list and position, which every move of an entry
  // would otherwise update as well (renumbering 10,000 entries: a fifth slower).
  conn.exec("CREATE INDEX IF NOT EXISTS playlist_songs_side_order ON playlist_songs(playlist_id, side, position)");
  conn.exec("DROP INDEX IF EXISTS playlist_songs_order");
  // Nor the answers kept for the next start (the album grid), which are no
  // data of the library and moves no change count.
  conn.exec(kKeptAnswersTableSql);
  // Last, after every change of the schema: the change counts of the read cache.
  install_data_versions(conn);
}

}  // namespace orvanta
