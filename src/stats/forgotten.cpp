/*
 * Picks the song ids in SQL, then loads the full records by id.
 */
#include "stats/forgotten.hpp"

namespace orvanta::stats {

std::vector<library::Song> forgotten_favourites(db::Connection& conn, int64_t cutoff) {
  // Never-played songs count as forgotten; one played exactly at the cutoff does not. INDEXED BY
  // makes the statement fail if that index is absent.
  auto st = conn.cached(
      "SELECT id FROM songs INDEXED BY songs_well_liked_order\n"
      "WHERE missing = 0 AND (favorite = 1 OR rating >= 4) AND (last_played IS NULL OR last_played < ?1)\n"
      "ORDER BY play_count DESC, rating DESC, id LIMIT 20");
  st.bind_values(cutoff);
  std::vector<int64_t> ids;
  while (st.step()) ids.push_back(st.get_i64(0));
  return library::songs_by_ids(conn, ids);
}

}  // namespace orvanta::stats
