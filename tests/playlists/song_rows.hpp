/*
 * Fills a test database with songs and the rows they refer to, so that tests can query a library
 * without scanning files. A test describes a song in a SongRow, changing only the defaults it
 * cares about, and add_song writes it and returns its id. Album, genre, artist and composer rows
 * are shared: naming one again reuses the existing row, so songs added one after another can
 * belong together.
 */
#pragma once
// Songs, albums, genres, artists and composers written straight into a test
// database, without audio files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::test {

struct SongRow {
  std::string title = "Song";
  std::string artist = "Artist";
  std::optional<std::string> album_artist;
  std::optional<std::string> album;
  std::optional<std::string> album_artwork;
  std::optional<std::string> genre;
  std::optional<int64_t> year;
  double duration = 200;
  int64_t date_added = 1'000'000;
  int64_t play_count = 0;
  std::optional<int64_t> last_played;
  int64_t rating = 0;
  int64_t favorite = 0;
  int64_t missing = 0;
  std::vector<std::string> artists;                            // credited artists (song_artists)
  std::vector<std::pair<std::string, std::string>> composers;  // (name, source)
  std::optional<std::string> path;
};

// The insert is ignored when the key already exists, and the id is then looked up by key, because
// last_insert_rowid would not point at an existing row. The table name is joined into the SQL, so
// it must be a fixed name from the code.
inline int64_t name_row(db::Connection& c, const std::string& table, const std::string& name) {
  c.prepare("INSERT OR IGNORE INTO " + table + " (name, name_key) VALUES (?1, ?2)").bind_values(name, name).exec();
  auto st = c.prepare("SELECT id FROM " + table + " WHERE name_key = ?1");
  st.bind_values(name);
  st.step();
  return st.get_i64(0);
}

inline int64_t add_song(db::Connection& c, const SongRow& r) {
  static int counter = 0;
  std::optional<int64_t> album_id, genre_id;
  if (r.album) {
    // The first song to name an album sets its artwork; a later song with the same album reuses
    // the row, and its own artwork is ignored.
    c.prepare("INSERT OR IGNORE INTO albums (name, album_key, artwork_path) VALUES (?1, ?2, ?3)")
        .bind_values(*r.album, *r.album, r.album_artwork)
        .exec();
    auto st = c.prepare("SELECT id FROM albums WHERE album_key = ?1");
    st.bind_values(*r.album);
    st.step();
    album_id = st.get_i64(0);
  }
  if (r.genre) genre_id = name_row(c, "genres", *r.genre);
  // The counter runs for the whole process and makes generated paths differ even between songs
  // with equal titles, such as "/music/Song-1.mp3" and "/music/Song-2.mp3".
  std::string path = r.path ? *r.path : "/music/" + r.title + "-" + std::to_string(++counter) + ".mp3";
  c.prepare(
       "INSERT INTO songs (path, title, artist, album_artist, album_id, genre_id, year, duration, date_added,"
       " play_count, last_played, rating, favorite, missing) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)")
      .bind_values(path, r.title, r.artist, r.album_artist, album_id, genre_id, r.year, r.duration, r.date_added,
                   r.play_count, r.last_played, r.rating, r.favorite, r.missing)
      .exec();
  // Must be read before the loops below, since their inserts change the last row id.
  int64_t id = c.last_insert_rowid();
  for (const std::string& a : r.artists) {
    c.prepare("INSERT INTO song_artists (song_id, artist_id) VALUES (?1, ?2)")
        .bind_values(id, name_row(c, "artists", a))
        .exec();
  }
  for (const auto& [name, source] : r.composers) {
    c.prepare("INSERT INTO song_composers (song_id, composer_id, source) VALUES (?1, ?2, ?3)")
        .bind_values(id, name_row(c, "composers", name), source)
        .exec();
  }
  return id;
}

}  // namespace orvanta::test
