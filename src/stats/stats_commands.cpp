/*
 * Binds two commands to their work. One records a play of a song at the current time through the
 * listening writer; the other computes a period's statistics and answers them as JSON.
 */
#include "stats/stats_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/settings.hpp"
#include "library/listening_writes.hpp"
#include "stats/listening_stats.hpp"
#include "stats/play_history.hpp"

namespace orvanta::stats {

void register_stats_commands(commands::Registry& r) {
  using commands::Call;
  r.add("played", [](Call& c) -> Json {
    int64_t song_id = commands::arg_i64(c, "songId");
    const int64_t now = db::now_seconds();
    library::write_song_listening(c.app(), song_id, [&](db::Connection& conn) { write_play(conn, song_id, now); });
    return nullptr;
  });

  r.add("listening_stats", [](Call& c) -> Json {
    std::string period = commands::arg_string(c, "period");
    // The settings reader takes the db lock itself: read it before locking.
    bool fallback = read_composer_fallback(c.app());
    ListeningStats stats;
    {
      // The connection is held just for this block, so the JSON below is built with the lock
      // released.
      auto conn = c.app().db.lock();
      stats = listening_stats(*conn, period, fallback, db::now_seconds(), &c.app().read_cache);
    }
    return listening_stats_json(stats);
  });
}

}  // namespace orvanta::stats
