#pragma once
// Helpers for the library tests: songs to upsert and small direct row edits.
#include <string>

#include "lib/db.hpp"
#include "library/upsert.hpp"

namespace orvanta::test {

inline library::ScannedSong scanned(std::string title, std::string artist, std::string album,
                                    std::string folder = "/Music/A") {
  library::ScannedSong s;
  s.title = std::move(title);
  s.artist = std::move(artist);
  s.album = std::move(album);
  s.album_folder = std::move(folder);
  s.duration = 180;
  s.file_size = 1000;
  s.file_mtime = 1;
  return s;
}

// Inserts through upsert_song in its own transaction; returns the song id.
inline int64_t add_song(db::Connection& conn, const std::string& path, const library::ScannedSong& s) {
  db::Transaction tx(conn);
  auto [id, added] = library::upsert_song(conn, path, s, std::nullopt);
  tx.commit();
  return id;
}

inline void exec_sql(db::Connection& conn, const std::string& sql) { conn.exec(sql); }

inline int64_t scalar_i64(db::Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  st.step();
  return st.get_i64(0);
}

inline std::string scalar_text(db::Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  if (!st.step()) return "<no row>";
  return st.is_null(0) ? "<null>" : st.get_text(0);
}

}  // namespace orvanta::test
