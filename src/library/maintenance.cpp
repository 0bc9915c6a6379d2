// Housekeeping views: missing songs, probable duplicates, recently played songs,
// genre names, and revealing a song's file in the file manager.
#include <cmath>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"
#include "library/library_commands.hpp"
#include "library/names.hpp"
#include "library/records.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

struct DuplicateKey {
  std::string title, artist;
  double seconds = 0;
  bool operator==(const DuplicateKey&) const = default;
};

DuplicateKey duplicate_key(const Song& s) {
  return {name_key(s.title), name_key(s.artist), std::round(s.duration)};
}

std::vector<std::vector<Song>> group_duplicates(std::vector<Song> rows) {
  std::vector<std::vector<Song>> groups;
  DuplicateKey current;
  for (Song& s : rows) {
    DuplicateKey key = duplicate_key(s);
    if (groups.empty() || !(key == current)) {
      groups.emplace_back();
      current = std::move(key);
    }
    groups.back().push_back(std::move(s));
  }
  return groups;
}

}  // namespace

void register_maintenance_commands(commands::Registry& r) {
  r.add("missing", [](commands::Call& c) -> Json {
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      songs = query_songs(*conn, "WHERE s.missing = 1 ORDER BY s.path", {});
    }
    return songs_json(songs);
  });

  r.add("find_duplicates", [](commands::Call& c) -> Json {
    std::vector<Song> rows;
    {
      auto conn = c.app().db.lock();
      rows = query_songs(*conn,
                         "WHERE +s.missing = 0 AND (lower(trim(s.title)), lower(trim(s.artist)), CAST(round(s.duration) AS INTEGER)) IN (\n"
                         "             SELECT lower(trim(title)), lower(trim(artist)), CAST(round(duration) AS INTEGER)\n"
                         "             FROM songs WHERE +missing = 0 GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)\n"
                         "         ORDER BY lower(trim(s.title)), lower(trim(s.artist)), s.duration, s.path",
                         {});
    }
    Json out = Json::array();
    for (const auto& group : group_duplicates(std::move(rows))) out.push_back(songs_json(group));
    return out;
  });

  r.add("recent_songs", [](commands::Call& c) -> Json {
    int64_t limit = commands::arg_i64(c, "limit");
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      songs = query_songs(*conn,
                          "WHERE s.last_played IS NOT NULL AND s.missing = 0 ORDER BY s.last_played DESC LIMIT ?1",
                          {limit});
    }
    return songs_json(songs);
  });

  r.add("genre_names", [](commands::Call& c) -> Json {
    Json names = Json::array();
    auto conn = c.app().db.lock();
    auto st = conn->prepare(
        "SELECT g.name FROM genres g JOIN songs s ON s.genre_id = g.id AND s.missing = 0\n"
        "         GROUP BY g.id ORDER BY COUNT(*) DESC");
    while (st.step()) names.push_back(st.get_text(0));
    return names;
  });

  r.add("reveal_in_finder", [](commands::Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "songId");
    std::string path;
    {
      auto conn = c.app().db.lock();
      auto st = conn->prepare("SELECT path FROM songs WHERE id = ?1");
      st.bind_values(id);
      if (!st.step()) throw AppError::msg("Song not found");
      path = st.get_text(0);
    }
    c.app().platform().reveal_in_file_manager(path);
    return nullptr;
  });
}

}  // namespace orvanta::library
