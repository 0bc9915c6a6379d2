// Housekeeping views: missing songs, probable duplicates, recently played songs,
// genre names, and revealing a song's file in the file manager.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"
#include "library/library_commands.hpp"
#include "library/names.hpp"
#include "library/records.hpp"
#include "library/sort_values.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

struct DuplicateKey {
  std::string title, artist;
  double seconds = 0;
  bool operator==(const DuplicateKey&) const = default;
};

DuplicateKey duplicate_key(const Song& s) {
  return {name_key(s.title), name_key(s.artist), sqlite_round(s.duration)};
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

// The database's own key: blanks trimmed (spaces only) and ASCII letters lowered,
// as SQLite's trim() and lower() do.
std::string sql_trim_lower(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string out(text.substr(b, e - b));
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return out;
}

struct SqlKey {
  std::string title, artist;
  int64_t seconds = 0;
  bool operator==(const SqlKey&) const = default;
};

struct SqlKeyHash {
  size_t operator()(const SqlKey& k) const {
    size_t h = std::hash<std::string>()(k.title);
    h = h * 1000003u ^ std::hash<std::string>()(k.artist);
    return h * 1000003u ^ std::hash<int64_t>()(k.seconds);
  }
};

std::string column_text(const db::Statement& st, int col) {
  const unsigned char* p = sqlite3_column_text(st.raw(), col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st.raw(), col)))
           : std::string();
}

// Every present song that shares its trimmed, lower-cased title and artist and
// its rounded length with another present song, ordered by those keys, the exact
// length and the path. The keys are counted here in one pass over the songs
// instead of grouping computed expressions in the database.
std::vector<Song> duplicate_songs(db::Connection& conn) {
  struct Row {
    int64_t id;
    SqlKey key;
  };
  std::vector<Row> rows;
  std::unordered_map<SqlKey, int, SqlKeyHash> counts;
  {
    auto st = conn.prepare("SELECT id, title, artist, duration FROM songs WHERE +missing = 0");
    while (st.step()) {
      Row r{st.get_i64(0), {sql_trim_lower(column_text(st, 1)), sql_trim_lower(column_text(st, 2)),
                            static_cast<int64_t>(sqlite_round(st.get_f64(3)))}};
      counts[r.key] += 1;
      rows.push_back(std::move(r));
    }
  }
  std::vector<int64_t> ids;
  std::unordered_map<int64_t, const SqlKey*> key_of;
  for (const Row& r : rows) {
    if (counts[r.key] > 1) {
      ids.push_back(r.id);
      key_of[r.id] = &r.key;
    }
  }
  std::vector<Song> songs = songs_by_ids(conn, ids);
  std::sort(songs.begin(), songs.end(), [&](const Song& a, const Song& b) {
    const SqlKey& ka = *key_of[a.id];
    const SqlKey& kb = *key_of[b.id];
    if (int c = ka.title.compare(kb.title)) return c < 0;
    if (int c = ka.artist.compare(kb.artist)) return c < 0;
    if (a.duration != b.duration) return a.duration < b.duration;
    if (int c = a.path.compare(b.path)) return c < 0;
    return a.id < b.id;
  });
  return songs;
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
      rows = duplicate_songs(*conn);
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
                          "WHERE s.last_played IS NOT NULL AND +s.missing = 0 ORDER BY s.last_played DESC LIMIT ?1",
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
