/*
 * Runs the statements that set a song's rating, flip its favourite flag and list the favourites
 * still present.
 */
#include "library/favorite_queries.hpp"

namespace orvanta::library {

void set_song_rating(db::Connection& conn, int64_t song_id, int64_t stars) {
  conn.prepare("UPDATE songs SET rating = ?1 WHERE id = ?2").bind_values(stars, song_id).exec();
}

bool toggle_favorite(db::Connection& conn, int64_t song_id) {
  // Turns 0 into 1 and 1 into 0. An unknown id changes no row, which shows only when the SELECT
  // below finds none.
  conn.prepare("UPDATE songs SET favorite = 1 - favorite WHERE id = ?1").bind_values(song_id).exec();
  auto st = conn.prepare("SELECT favorite FROM songs WHERE id = ?1");
  st.bind_values(song_id);
  if (!st.step()) throw_no_rows();
  return st.get_i64(0) != 0;
}

std::vector<Song> favorite_songs(db::Connection& conn) {
  return query_songs(conn, "WHERE s.favorite = 1 AND s.missing = 0 ORDER BY s.title COLLATE NOCASE", {});
}

}  // namespace orvanta::library
