/*
 * Raises a song's play count and adds the matching history row, with the same time in both so that
 * last_played agrees with the newest row written.
 */
#include "stats/play_history.hpp"

namespace orvanta::stats {

void record_play(db::Connection& conn, int64_t song_id, int64_t now) {
  db::Transaction tx(conn);
  write_play(conn, song_id, now);
  tx.commit();
}

void write_play(db::Connection& conn, int64_t song_id, int64_t now) {
  conn.prepare("UPDATE songs SET play_count = play_count + 1, last_played = ?1 WHERE id = ?2")
      .bind_values(now, song_id)
      .exec();
  conn.prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)").bind_values(song_id, now).exec();
}

}  // namespace orvanta::stats
