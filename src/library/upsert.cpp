/*
 * Turns one scanned song into database rows. The album artist, album and genre are resolved to ids
 * first because the song row stores the album and genre ids; the song row is then updated or
 * inserted, and its id is needed for the artist links, composer links and full-text row that
 * follow. Names and albums are matched by normalised key, not by their spelling. The full-text row
 * is written at once or queued for write_full_text, which the caller must then run.
 */
#include "library/upsert.hpp"

#include "lib/text.hpp"

namespace orvanta::library {

namespace {

// Marks where the title ends, so that title "ab" with artist "c" and title "a" with artist "bc"
// get different keys.
constexpr char kUnitSeparator = '\x1f';

// A table name cannot be bound as a parameter, so each table has its statements written out in
// full.
struct NameTableSql {
  const char* table;
  std::string insert;
  std::string select;
};

// The statements per name table; the table name is never taken from outside.
const NameTableSql& name_table_sql(const std::string& table) {
  static const NameTableSql kTables[] = {
      {"artists", "INSERT INTO artists (name, name_key) VALUES (?1, ?2) ON CONFLICT(name_key) DO NOTHING",
       "SELECT id FROM artists WHERE name_key = ?1"},
      {"genres", "INSERT INTO genres (name, name_key) VALUES (?1, ?2) ON CONFLICT(name_key) DO NOTHING",
       "SELECT id FROM genres WHERE name_key = ?1"},
      {"composers", "INSERT INTO composers (name, name_key) VALUES (?1, ?2) ON CONFLICT(name_key) DO NOTHING",
       "SELECT id FROM composers WHERE name_key = ?1"},
  };
  for (const auto& t : kTables)
    if (table == t.table) return t;
  // An unlisted table fails here, before any SQL is run for it.
  throw AppError::sql("no such name table: " + table);
}

// For lookups that must succeed, such as the one after an insert; a missing row is an error here,
// while find_id treats it as a normal answer.
int64_t select_id(db::Statement st) {
  if (!st.step()) throw AppError::sql("Query returned no rows");
  return st.get_i64(0);
}

// The date added is ?14 and the composer ?15, whereas the update has the composer at ?14 and the
// row id at ?15. Both bind lists below depend on these positions.
const char* const kInsertSong =
    "INSERT INTO songs (path, title, artist, album_artist, album_id, genre_id, year,\n"
    "                 track_number, disc_number, duration, artwork_path, file_size, file_mtime, date_added, composer)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";

// Leaves date_added alone, so an updated song keeps the date it first got, and clears missing,
// which brings a moved file's row back.
const char* const kUpdateSong =
    "UPDATE songs SET path = ?1, title = ?2, artist = ?3, album_artist = ?4, album_id = ?5,\n"
    "                 genre_id = ?6, year = ?7, track_number = ?8, disc_number = ?9, duration = ?10,\n"
    "                 artwork_path = ?11, file_size = ?12, file_mtime = ?13, composer = ?14, missing = 0,\n"
    "                 loudness_state = 0 WHERE id = ?15";

const char* const kMovedFile =
    "SELECT id FROM songs WHERE missing = 1 AND file_size = ?1 AND title = ?2\n"
    "         AND abs(duration - ?3) < 1 LIMIT 1";

}  // namespace

// With an album artist the folder plays no part, so an album spread over several folders is one
// row. Without one, "Hits" in folder /m/A gives "hits", the separator and "dir:/m/A", which keeps
// equal titles in different folders apart.
std::string album_key(const ScannedSong& song) {
  std::string key = name_key(song.album);
  key += kUnitSeparator;
  if (song.album_artist) {
    key += name_key(*song.album_artist);
  } else {
    key += "dir:";
    key += song.album_folder;
  }
  return key;
}

std::string fts_artist_text(const ScannedSong& song) {
  std::string text = song.artist;
  if (song.album_artist) text += " " + *song.album_artist;
  if (song.composer) text += " " + *song.composer;
  return text;
}

namespace {

// The id of the row the statement finds, when there is one.
std::optional<int64_t> find_id(db::Statement st) {
  if (!st.step()) return std::nullopt;
  return st.get_i64(0);
}

}  // namespace

// Most names and albums a scan meets are there already: each is looked up first
// and inserted only when missing.
int64_t get_or_create_name(db::Connection& conn, const std::string& table, const std::string& name) {
  const NameTableSql& sql = name_table_sql(table);
  std::string key = name_key(name);
  if (auto id = find_id(std::move(conn.cached(sql.select).bind_values(key)))) return *id;
  // The stored name is trimmed but keeps its case. The first spelling stays: after "Queen", a
  // later "QUEEN" finds the same key and changes nothing.
  conn.cached(sql.insert).bind_values(std::string(text::trim_white(name)), key).exec();
  // Read back by key, because an insert that does nothing on conflict leaves last_insert_rowid at
  // an older row.
  return select_id(std::move(conn.cached(sql.select).bind_values(key)));
}

namespace {

void write_full_text_row(db::Connection& conn, const PendingFullText::Row& row) {
  // The rowid is the song id, so removing the old row first leaves one row per song however often
  // it is written.
  conn.cached("DELETE FROM songs_fts WHERE rowid = ?1").bind_values(row.song_id).exec();
  conn.cached("INSERT INTO songs_fts (rowid, title, artist, album, genre) VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind_values(row.song_id, row.title, row.artist, row.album, row.genre)
      .exec();
}

}  // namespace

// If a song was queued twice, the later row replaces the earlier one.
void write_full_text(db::Connection& conn, const PendingFullText& pending) {
  for (const auto& row : pending.rows) write_full_text_row(conn, row);
}

std::pair<int64_t, bool> upsert_song(db::Connection& conn, const std::string& path, const ScannedSong& song,
                                     std::optional<int64_t> existing_id, PendingFullText* pending) {
  // Album artist and album.
  std::optional<int64_t> artist_id;
  if (song.album_artist) artist_id = get_or_create_name(conn, "artists", *song.album_artist);
  std::string key = album_key(song);
  const char* const select_album = "SELECT id FROM albums WHERE album_key = ?1";
  std::optional<int64_t> album_id = find_id(std::move(conn.cached(select_album).bind_values(key)));
  if (!album_id) {
    // Without an album artist, artist_id is bound as null. An album that already exists is left as
    // it is.
    conn.cached(
            "INSERT INTO albums (name, album_key, artist_id) VALUES (?1, ?2, ?3)\n"
            "         ON CONFLICT(album_key) DO NOTHING")
        .bind_values(song.album, key, artist_id)
        .exec();
    album_id = select_id(std::move(conn.cached(select_album).bind_values(key)));
  }

  std::optional<int64_t> genre_id;
  if (song.genre) genre_id = get_or_create_name(conn, "genres", *song.genre);

  // Which row: the one given, a moved file's missing row, or a new one.
  std::optional<int64_t> target = existing_id;
  // The moved-file search runs only when the caller gave no id. A match reuses the old row, so the
  // song keeps its id under the new path and counts as not added.
  if (!target) {
    auto st = conn.cached(kMovedFile);
    st.bind_values(song.file_size, song.title, song.duration);
    if (st.step()) target = st.get_i64(0);
  }

  int64_t song_id = 0;
  bool added = false;
  if (target) {
    conn.cached(kUpdateSong)
        .bind_values(path, song.title, song.artist, song.album_artist, *album_id, genre_id, song.year,
                     song.track_number, song.disc_number, song.duration, song.artwork_path, song.file_size,
                     song.file_mtime, song.composer, *target)
        .exec();
    song_id = *target;
  } else {
    conn.cached(kInsertSong)
        .bind_values(path, song.title, song.artist, song.album_artist, *album_id, genre_id, song.year,
                     song.track_number, song.disc_number, song.duration, song.artwork_path, song.file_size,
                     song.file_mtime, db::now_seconds(), song.composer)
        .exec();
    // Must be read before the link inserts below, which would change it.
    song_id = conn.last_insert_rowid();
    added = true;
  }

  // Artist links, replaced whole.
  conn.cached("DELETE FROM song_artists WHERE song_id = ?1").bind_values(song_id).exec();
  // The links were deleted above, so a name dropped from the artist text loses its link.
  for (const std::string& name : split_names(song.artist)) {
    int64_t id = get_or_create_name(conn, "artists", name);
    conn.cached("INSERT OR IGNORE INTO song_artists (song_id, artist_id) VALUES (?1, ?2)")
        .bind_values(song_id, id)
        .exec();
  }

  // Composer links: the composer text, else the album artist as a fallback source.
  conn.cached("DELETE FROM song_composers WHERE song_id = ?1").bind_values(song_id).exec();
  // The source is stored with each link, so fallback links can be told from tagged ones. With
  // neither a composer nor an album artist, the song ends up with no composer links.
  std::vector<std::string> composers;
  const char* source = "tag";
  if (song.composer) {
    composers = split_names(*song.composer);
  } else if (song.album_artist) {
    composers = split_names(*song.album_artist);
    source = "album_artist";
  }
  for (const std::string& name : composers) {
    int64_t id = get_or_create_name(conn, "composers", name);
    conn.cached("INSERT OR IGNORE INTO song_composers (song_id, composer_id, source) VALUES (?1, ?2, ?3)")
        .bind_values(song_id, id, source)
        .exec();
  }

  // Full-text row.
  PendingFullText::Row row{song_id, song.title, fts_artist_text(song), song.album, song.genre.value_or("")};
  if (pending)
    pending->rows.push_back(std::move(row));
  else
    write_full_text_row(conn, row);
  return {song_id, added};
}

}  // namespace orvanta::library
