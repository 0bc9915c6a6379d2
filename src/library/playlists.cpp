#include "library/playlists.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/json_text.hpp"
#include "lib/read_cache.hpp"
#include "lib/text.hpp"
#include "library/playlists_entries.hpp"
#include "library/records.hpp"

namespace orvanta::library {

namespace {

const char* const kSmartFrom =
    "FROM songs s LEFT JOIN albums al ON al.id = s.album_id\n"
    "         LEFT JOIN genres g ON g.id = s.genre_id WHERE ";

int64_t count_smart(db::Connection& conn, const SmartRules& rules) {
  SmartSql q = smart_rules_sql(rules);
  std::optional<int64_t> limit = effective_limit(rules);
  if (!limit) {
    auto st = conn.prepare("SELECT COUNT(*) " + std::string(kSmartFrom) + q.condition);
    st.bind_all(q.values);
    st.step();
    return st.get_i64(0);
  }
  // A limited list counts no further than its limit.
  auto st = conn.prepare("SELECT COUNT(*) FROM (SELECT 1 " + std::string(kSmartFrom) + q.condition + " LIMIT ?)");
  std::vector<db::Value> values = q.values;
  values.emplace_back(*limit);
  st.bind_all(values);
  st.step();
  return st.get_i64(0);
}

std::vector<Song> smart_songs(db::Connection& conn, const SmartRules& rules) {
  SmartSql q = smart_rules_sql(rules);
  // Pick and order the ids first, then build the records of the chosen songs only:
  // the song record's per-album loudness average is too dear to work out for every
  // candidate row of a large library.
  auto st = conn.prepare("SELECT s.id " + std::string(kSmartFrom) + q.condition + " ORDER BY " + q.order +
                         " LIMIT ?");
  std::vector<db::Value> values = q.values;
  values.emplace_back(effective_limit(rules).value_or(-1));
  st.bind_all(values);
  std::vector<int64_t> ids;
  while (st.step()) ids.push_back(st.get_i64(0));
  return songs_by_ids(conn, ids);
}

struct Contents {
  Playlist playlist;
  std::vector<Song> songs;
  std::vector<int64_t> entry_ids;
  std::vector<std::string> sides;
};

// Written straight as text: a list's songs may be 10,000 records.
std::string contents_text(const Contents& c) {
  JsonWriter w;
  w.begin_object();
  w.member("playlist", playlist_json(c.playlist));
  w.key("songs");
  write_songs_json(w, c.songs);
  w.key("entryIds").begin_array();
  for (int64_t id : c.entry_ids) w.value(id);
  w.end_array();
  w.key("sides").begin_array();
  for (const std::string& side : c.sides) w.value(side);
  w.end_array();
  w.end_object();
  return w.take();
}

// The playlist row; its song count is left for the caller.
Playlist playlist_row(db::Connection& conn, int64_t id) {
  Playlist p;
  p.id = id;
  auto st = conn.prepare("SELECT name, kind, rules, meta FROM playlists WHERE id = ?1");
  st.bind_values(id);
  if (!st.step()) throw_no_rows();
  p.name = st.get_text(0);
  p.kind = st.get_text(1);
  p.rules = st.opt_text(2);
  p.meta = st.opt_text(3);
  return p;
}

Contents playlist_contents(db::Connection& conn, int64_t id) {
  Contents out{playlist_row(conn, id), {}, {}, {}};
  Playlist& p = out.playlist;
  if (p.kind == "smart") {
    SmartRules rules = parse_smart_rules(p.rules);
    p.song_count = count_smart(conn, rules);
    out.songs = smart_songs(conn, rules);
    return out;
  }
  // The entries with their songs' records in one pass, in the list's order
  // (walked along playlist_songs_side_order: no sort). A song listed twice comes
  // twice; entries of missing songs are left out, and so not counted.
  size_t entries = 0;
  {
    auto st = conn.prepare("SELECT COUNT(*) FROM playlist_songs WHERE playlist_id = ?1");
    st.bind_values(id);
    st.step();
    entries = static_cast<size_t>(st.get_i64(0));
  }
  out.songs.reserve(entries);
  out.entry_ids.reserve(entries);
  out.sides.reserve(entries);
  auto st = conn.prepare(std::string("SELECT ps.id, ps.side, ") + SONG_COLUMNS_SQL +
                         "\n    FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id " + SONG_JOINS_SQL +
                         "\n    WHERE ps.playlist_id = ?1 AND s.missing = 0 ORDER BY ps.side, ps.position, ps.id");
  st.bind_values(id);
  while (st.step()) {
    out.entry_ids.push_back(st.get_i64(0));
    out.sides.push_back(st.get_text(1));
    out.songs.push_back(map_song_row(st, 2));
  }
  fill_album_loudness(conn, out.songs);
  p.song_count = static_cast<int64_t>(out.songs.size());
  return out;
}

// Present songs per list, for every list with entries: as load_playlist counts
// them one list at a time.
std::unordered_map<int64_t, int64_t> entry_counts(db::Connection& conn) {
  std::unordered_map<int64_t, int64_t> out;
  auto st = conn.prepare(
      "SELECT ps.playlist_id, COUNT(*) FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
      "         WHERE s.missing = 0 GROUP BY ps.playlist_id");
  while (st.step()) out[st.get_i64(0)] = st.get_i64(1);
  return out;
}

std::string stored_kind(const std::string& kind) {
  if (kind == "mixtape" || kind == "smart") return kind;
  return "normal";
}

}  // namespace

void throw_no_rows() { throw AppError::sql("Query returned no rows"); }

Json playlist_json(const Playlist& p) {
  Json j = Json::object();
  j["id"] = p.id;
  j["name"] = p.name;
  j["kind"] = p.kind;
  j["rules"] = p.rules ? Json(*p.rules) : Json(nullptr);
  j["meta"] = p.meta ? Json(*p.meta) : Json(nullptr);
  j["songCount"] = p.song_count;
  return j;
}

Playlist load_playlist(db::Connection& conn, int64_t id) {
  Playlist p = playlist_row(conn, id);
  if (p.kind == "smart") {
    p.song_count = count_smart(conn, parse_smart_rules(p.rules));
  } else {
    auto st = conn.prepare(
        "SELECT COUNT(*) FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
        "             WHERE ps.playlist_id = ?1 AND s.missing = 0");
    st.bind_values(id);
    st.step();
    p.song_count = st.get_i64(0);
  }
  return p;
}

SmartRules validate_rules_for_saving(db::Connection& conn, const std::string& text) {
  SmartRules rules;
  try {
    rules = read_smart_rules(text);
  } catch (const std::invalid_argument& e) {
    throw AppError::msg(std::string("Invalid rules: ") + e.what());
  }
  // A rule set the database cannot prepare (too deep, too many values) would make
  // every later listing fail: refuse it now, while nothing is stored.
  SmartSql q = smart_rules_sql(rules);
  try {
    conn.prepare("SELECT s.id " + std::string(kSmartFrom) + q.condition + " ORDER BY " + q.order + " LIMIT ?");
  } catch (const AppError& e) {
    throw AppError::msg("Invalid rules: " + e.text());
  }
  return rules;
}

void register_playlist_commands(commands::Registry& r) {
  using commands::Call;
  r.add("playlists", [](Call& c) -> Json {
    std::vector<Playlist> lists;
    {
      auto conn = c.app().db.lock();
      // The entry counts of every list at once, kept while the library is
      // unchanged (plays and ratings do not move them); smart lists are counted
      // every time (their rules may read the clock or the play counts).
      auto counts = cached_read<std::unordered_map<int64_t, int64_t>>(
          c.app().read_cache, *conn, "playlist_counts", entry_counts,
          [](const std::unordered_map<int64_t, int64_t>& m) { return 64 + m.size() * 32; }, Reads::library_only());
      auto st = conn->prepare(
          "SELECT id, name, kind, rules, meta FROM playlists ORDER BY CASE kind WHEN 'normal' THEN 0 WHEN 'mixtape' "
          "THEN 1 ELSE 2 END, name COLLATE NOCASE");
      while (st.step()) {
        Playlist p;
        p.id = st.get_i64(0);
        p.name = st.get_text(1);
        p.kind = st.get_text(2);
        p.rules = st.opt_text(3);
        p.meta = st.opt_text(4);
        lists.push_back(std::move(p));
      }
      for (Playlist& p : lists) {
        if (p.kind == "smart") {
          p.song_count = count_smart(*conn, parse_smart_rules(p.rules));
        } else {
          auto it = counts->find(p.id);
          p.song_count = it == counts->end() ? 0 : it->second;
        }
      }
    }
    Json out = Json::array();
    for (const Playlist& p : lists) out.push_back(playlist_json(p));
    return out;
  });

  r.add("playlist", [](Call& c) -> commands::Answer {
    int64_t id = commands::arg_i64(c, "id");
    Contents contents = [&] {
      auto conn = c.app().db.lock();
      return playlist_contents(*conn, id);
    }();
    return commands::Answer::text(contents_text(contents));
  });

  r.add("new_playlist", [](Call& c) -> Json {
    std::string name = commands::arg_string(c, "name");
    std::string kind = stored_kind(commands::arg_string(c, "kind"));
    std::optional<std::string> rules = commands::arg_opt_string(c, "rules");
    Playlist p = [&] {
      auto conn = c.app().db.lock();
      if (rules) validate_rules_for_saving(*conn, *rules);
      conn->prepare("INSERT INTO playlists (name, kind, rules, created_at) VALUES (?1, ?2, ?3, ?4)")
          .bind_values(std::string(text::trim_white(name)), kind, rules, db::now_seconds())
          .exec();
      return load_playlist(*conn, conn->last_insert_rowid());
    }();
    return playlist_json(p);
  });

  r.add("edit_playlist", [](Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    std::string name = commands::arg_string(c, "name");
    std::optional<std::string> rules = commands::arg_opt_string(c, "rules");
    Playlist p = [&] {
      auto conn = c.app().db.lock();
      if (rules) validate_rules_for_saving(*conn, *rules);
      conn->prepare("UPDATE playlists SET name = ?1, rules = COALESCE(?2, rules) WHERE id = ?3")
          .bind_values(std::string(text::trim_white(name)), rules, id)
          .exec();
      return load_playlist(*conn, id);
    }();
    return playlist_json(p);
  });

  r.add("remove_playlist", [](Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    auto conn = c.app().db.lock();
    conn->prepare("DELETE FROM playlists WHERE id = ?1").bind_values(id).exec();
    return nullptr;
  });

  register_playlist_entry_commands(r);
}

}  // namespace orvanta::library
