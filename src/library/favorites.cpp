/*
 * Answers the commands that rate a song, flip its favourite flag and list the favourites. Both
 * writes hand their query to write_song_listening as a callback, while the list takes the database
 * lock itself and builds its JSON after releasing it.
 */
#include "library/favorites.hpp"

#include <algorithm>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "library/favorite_queries.hpp"
#include "library/listening_writes.hpp"

namespace orvanta::library {

namespace {

Json rate_song_command(commands::Call& c) {
  int64_t song_id = commands::arg_i64(c, "songId");
  // Out-of-range stars are brought to the nearest end, not refused: 7 is stored as 5 and -1 as 0.
  int64_t stars = std::clamp<int64_t>(commands::arg_i64(c, "stars"), 0, 5);
  write_song_listening(c.app(), song_id, [&](db::Connection& conn) { set_song_rating(conn, song_id, stars); });
  return nullptr;
}

Json favorite_toggle_command(commands::Call& c) {
  int64_t song_id = commands::arg_i64(c, "songId");
  bool now = false;
  // The callback hands the new flag out through now.
  write_song_listening(c.app(), song_id, [&](db::Connection& conn) { now = toggle_favorite(conn, song_id); });
  return now;
}

Json favorite_songs_command(commands::Call& c) {
  std::vector<Song> songs;
  {
    auto conn = c.app().db.lock();
    songs = favorite_songs(*conn);
  }
  return songs_json(songs);
}

}  // namespace

void register_favorite_commands(commands::Registry& r) {
  r.add("rate_song", rate_song_command);
  r.add("favorite_toggle", favorite_toggle_command);
  r.add("favorite_songs", favorite_songs_command);
}

}  // namespace orvanta::library
