#include "library/favorites.hpp"

#include <algorithm>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "library/playlists.hpp"
#include "library/records.hpp"

namespace orvanta::library {

void register_favorite_commands(commands::Registry& r) {
  using commands::Call;
  r.add("rate_song", [](Call& c) -> Json {
    int64_t song_id = commands::arg_i64(c, "songId");
    int64_t stars = std::clamp<int64_t>(commands::arg_i64(c, "stars"), 0, 5);
    auto conn = c.app().db.lock();
    conn->prepare("UPDATE songs SET rating = ?1 WHERE id = ?2").bind_values(stars, song_id).exec();
    return nullptr;
  });

  r.add("favorite_toggle", [](Call& c) -> Json {
    int64_t song_id = commands::arg_i64(c, "songId");
    bool favorite = false;
    {
      auto conn = c.app().db.lock();
      conn->prepare("UPDATE songs SET favorite = 1 - favorite WHERE id = ?1").bind_values(song_id).exec();
      auto st = conn->prepare("SELECT favorite FROM songs WHERE id = ?1");
      st.bind_values(song_id);
      if (!st.step()) throw_no_rows();
      favorite = st.get_i64(0) != 0;
    }
    return favorite;
  });

  r.add("favorite_songs", [](Call& c) -> Json {
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      songs = query_songs(*conn, "WHERE s.favorite = 1 AND s.missing = 0 ORDER BY s.title COLLATE NOCASE", {});
    }
    return songs_json(songs);
  });
}

}  // namespace orvanta::library
