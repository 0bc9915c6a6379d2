#include "library/playlist_queries.hpp"

#include "lib/app_error.hpp"

namespace orvanta::library {

namespace {

const char* const kSmartFrom =
    "FROM songs s LEFT JOIN albums al ON al.id = s.album_id\n"
    "         LEFT JOIN genres g ON g.id = s.genre_id WHERE ";

int64_t count_smart(db::Connection& conn, const SmartQuery& query) {
  const SmartSql& q = query.sql;
  if (!query.limit) {
    auto st = conn.prepare("SELECT COUNT(*) " + std::string(kSmartFrom) + q.condition);
    st.bind_all(q.values);
    st.step();
    return st.get_i64(0);
  }
  // A limited list counts no further than its limit.
  auto st = conn.prepare("SELECT COUNT(*) FROM (SELECT 1 " + std::string(kSmartFrom) + q.condition + " LIMIT ?)");
  std::vector<db::Value> values = q.values;
  values.emplace_back(*query.limit);
  st.bind_all(values);
  st.step();
  return st.get_i64(0);
}

std::vector<Song> smart_songs(db::Connection& conn, const SmartQuery& query) {
  const SmartSql& q = query.sql;
  // Pick and order the ids first, then build the records of the chosen songs only:
  // the song record's per-album loudness average is too dear to work out for every
  // candidate row of a large library.
  auto st = conn.prepare("SELECT s.id " + std::string(kSmartFrom) + q.condition + " ORDER BY " + q.order + " LIMIT ?");
  std::vector<db::Value> values = q.values;
  values.emplace_back(query.limit.value_or(-1));
  st.bind_all(values);
  std::vector<int64_t> ids;
  while (st.step()) ids.push_back(st.get_i64(0));
  return songs_by_ids(conn, ids);
}

// A row of "SELECT id, name, kind, rules, meta FROM playlists"; its song count
// is left for the caller.
Playlist map_playlist_row(const db::Statement& st) {
  Playlist p;
  p.id = st.get_i64(0);
  p.name = st.get_text(1);
  p.kind = st.get_text(2);
  p.rules = st.opt_text(3);
  p.meta = st.opt_text(4);
  return p;
}

Playlist playlist_row(db::Connection& conn, int64_t id) {
  auto st = conn.prepare("SELECT id, name, kind, rules, meta FROM playlists WHERE id = ?1");
  st.bind_values(id);
  if (!st.step()) throw_no_rows();
  return map_playlist_row(st);
}

// The list's ready query when it was made from the text the list holds, else
// one made from that text now, kept in `made`.
const SmartQuery& query_of(const Playlist& p, const SmartQueries* ready, std::optional<SmartQuery>& made) {
  if (ready) {
    auto it = ready->find(p.id);
    if (it != ready->end() && it->second.text == p.rules) return it->second;
  }
  return made.emplace(smart_query(p.rules));
}

}  // namespace

SmartQuery smart_query(std::optional<std::string> text) {
  SmartRules rules = parse_smart_rules(text);
  return SmartQuery{std::move(text), smart_rules_sql(rules), effective_limit(rules)};
}

SmartQuery smart_query(std::string text, const SmartRules& rules) {
  return SmartQuery{std::move(text), smart_rules_sql(rules), effective_limit(rules)};
}

std::vector<std::pair<int64_t, std::optional<std::string>>> smart_rules_texts(db::Connection& conn,
                                                                              std::optional<int64_t> id) {
  auto st = conn.prepare("SELECT id, rules FROM playlists WHERE kind = 'smart' AND (?1 IS NULL OR id = ?1)");
  st.bind_values(id);
  std::vector<std::pair<int64_t, std::optional<std::string>>> out;
  while (st.step()) out.emplace_back(st.get_i64(0), st.opt_text(1));
  return out;
}

Playlist load_playlist(db::Connection& conn, int64_t id, const SmartQueries* ready) {
  Playlist p = playlist_row(conn, id);
  if (p.kind == "smart") {
    std::optional<SmartQuery> made;
    p.song_count = count_smart(conn, query_of(p, ready, made));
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

EntryCounts entry_counts(db::Connection& conn) {
  EntryCounts out;
  auto st = conn.prepare(
      "SELECT ps.playlist_id, COUNT(*) FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
      "         WHERE s.missing = 0 GROUP BY ps.playlist_id");
  while (st.step()) out[st.get_i64(0)] = st.get_i64(1);
  return out;
}

std::vector<Playlist> all_playlists(db::Connection& conn, const EntryCounts& counts, const SmartQueries* ready) {
  std::vector<Playlist> lists;
  auto st = conn.prepare(
      "SELECT id, name, kind, rules, meta FROM playlists ORDER BY CASE kind WHEN 'normal' THEN 0 WHEN 'mixtape' "
      "THEN 1 ELSE 2 END, name COLLATE NOCASE");
  while (st.step()) lists.push_back(map_playlist_row(st));
  for (Playlist& p : lists) {
    if (p.kind == "smart") {
      std::optional<SmartQuery> made;
      p.song_count = count_smart(conn, query_of(p, ready, made));
    } else {
      auto it = counts.find(p.id);
      p.song_count = it == counts.end() ? 0 : it->second;
    }
  }
  return lists;
}

int64_t entry_count(db::Connection& conn, int64_t id) {
  auto st = conn.prepare("SELECT COUNT(*) FROM playlist_songs WHERE playlist_id = ?1");
  st.bind_values(id);
  st.step();
  return st.get_i64(0);
}

PlaylistContents playlist_contents(db::Connection& conn, int64_t id, const AlbumLoudness* album_loudness,
                                   const SmartQueries* ready) {
  PlaylistContents out{playlist_row(conn, id), {}, {}, {}};
  Playlist& p = out.playlist;
  if (p.kind == "smart") {
    std::optional<SmartQuery> made;
    const SmartQuery& query = query_of(p, ready, made);
    p.song_count = count_smart(conn, query);
    out.songs = smart_songs(conn, query);
    return out;
  }
  // The entries with their songs' records in one pass, in the list's order
  // (walked along playlist_songs_side_order: no sort). A song listed twice comes
  // twice; entries of missing songs are left out, and so not counted.
  const size_t entries = static_cast<size_t>(entry_count(conn, id));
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
  if (album_loudness)
    fill_album_loudness(out.songs, *album_loudness);
  else
    fill_album_loudness(conn, out.songs);
  p.song_count = static_cast<int64_t>(out.songs.size());
  return out;
}

std::vector<std::pair<int64_t, int64_t>> long_lists(db::Connection& conn, int64_t min_entries) {
  auto st = conn.prepare(
      "SELECT c.playlist_id, c.n FROM (SELECT playlist_id, COUNT(*) AS n FROM playlist_songs\n"
      "    GROUP BY playlist_id HAVING n >= ?1) c JOIN playlists p ON p.id = c.playlist_id\n"
      "    WHERE p.kind <> 'smart' ORDER BY c.n DESC, c.playlist_id");
  st.bind_values(min_entries);
  std::vector<std::pair<int64_t, int64_t>> out;
  while (st.step()) out.emplace_back(st.get_i64(0), st.get_i64(1));
  return out;
}

SmartRules read_rules_for_saving(const std::string& text) {
  try {
    return read_smart_rules(text);
  } catch (const std::invalid_argument& e) {
    throw AppError::msg(std::string("Invalid rules: ") + e.what());
  }
}

void check_rules_query(db::Connection& conn, const SmartSql& q) {
  // A rule set the database cannot prepare would make every later listing fail:
  // refuse it now, while nothing is stored. Each rule deepens the condition's
  // expression by one, and the database refuses past a fixed depth.
  try {
    conn.prepare("SELECT s.id " + std::string(kSmartFrom) + q.condition + " ORDER BY " + q.order + " LIMIT ?");
  } catch (const AppError& e) {
    if (e.text().rfind("Expression tree is too large", 0) == 0) throw AppError::msg("Invalid rules: too many rules");
    throw AppError::msg("Invalid rules: " + e.text());
  }
}

int64_t insert_playlist(db::Connection& conn, const std::string& name, const std::string& kind,
                        const std::optional<std::string>& rules) {
  conn.prepare("INSERT INTO playlists (name, kind, rules, created_at) VALUES (?1, ?2, ?3, ?4)")
      .bind_values(name, kind, rules, db::now_seconds())
      .exec();
  return conn.last_insert_rowid();
}

void update_playlist(db::Connection& conn, int64_t id, const std::string& name,
                     const std::optional<std::string>& rules) {
  conn.prepare("UPDATE playlists SET name = ?1, rules = COALESCE(?2, rules) WHERE id = ?3")
      .bind_values(name, rules, id)
      .exec();
}

void delete_playlist(db::Connection& conn, int64_t id) {
  conn.prepare("DELETE FROM playlists WHERE id = ?1").bind_values(id).exec();
}

}  // namespace orvanta::library
