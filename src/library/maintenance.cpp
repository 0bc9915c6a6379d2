// Housekeeping views: missing songs, probable duplicates, recently played songs,
// genre names, and revealing a song's file in the file manager.
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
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

// FNV-1a over the key's bytes as sql_trim_lower would give them, without
// building the text.
uint64_t hash_trim_lower(std::string_view text, uint64_t h) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  for (size_t i = b; i < e; ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  }
  return (h ^ 0xffu) * 1099511628211ull;  // end of part
}

std::string_view column_view(const db::Statement& st, int col) {
  const unsigned char* p = sqlite3_column_text(st.raw(), col);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st.raw(), col)))
           : std::string_view();
}

// Every present song that shares its trimmed, lower-cased title and artist and
// its rounded length with another present song, ordered by those keys, the exact
// length and the path. One pass counts hashes of the keys; only songs whose hash
// repeats are then keyed exactly (so a hash collision cannot pair two songs).
std::vector<int64_t> duplicate_song_ids(db::Connection& conn) {
  std::vector<std::pair<uint64_t, int64_t>> hashed;  // (key hash, id)
  {
    auto st = conn.prepare("SELECT id, title, artist, duration FROM songs WHERE +missing = 0");
    while (st.step()) {
      auto seconds = static_cast<int64_t>(sqlite_round(st.get_f64(3)));
      uint64_t h = hash_trim_lower(column_view(st, 1), 14695981039346656037ull);
      h = hash_trim_lower(column_view(st, 2), h);
      h = (h ^ static_cast<uint64_t>(seconds)) * 1099511628211ull;
      hashed.emplace_back(h, st.get_i64(0));
    }
  }
  // Equal hashes side by side; every run of two or more is a candidate group.
  // The hashes are first dealt into buckets by their top bits (one counting
  // pass), so that only the few hashes sharing a bucket are sorted.
  const int bits = std::clamp(static_cast<int>(std::bit_width(hashed.size())), 1, 20);
  std::vector<uint32_t> bucket_start((size_t{1} << bits) + 1, 0);
  for (const auto& h : hashed) bucket_start[(h.first >> (64 - bits)) + 1] += 1;
  for (size_t b = 1; b < bucket_start.size(); ++b) bucket_start[b] += bucket_start[b - 1];
  std::vector<std::pair<uint64_t, int64_t>> dealt(hashed.size());
  {
    std::vector<uint32_t> next(bucket_start.begin(), bucket_start.end() - 1);
    for (const auto& h : hashed) dealt[next[h.first >> (64 - bits)]++] = h;
  }
  std::vector<int64_t> candidates;
  for (size_t b = 0; b + 1 < bucket_start.size(); ++b) {
    const size_t first = bucket_start[b], end = bucket_start[b + 1];
    if (end - first < 2) continue;
    std::sort(dealt.begin() + static_cast<ptrdiff_t>(first), dealt.begin() + static_cast<ptrdiff_t>(end));
    for (size_t i = first; i < end;) {
      size_t j = i + 1;
      while (j < end && dealt[j].first == dealt[i].first) ++j;
      if (j - i > 1)
        for (size_t k = i; k < j; ++k) candidates.push_back(dealt[k].second);
      i = j;
    }
  }

  // Exact keys of the candidates, with what orders them within a key: the
  // exact length and the path. Only those whose key really repeats are kept.
  struct Candidate {
    int64_t id;
    std::string title, artist, path;
    double duration;
    int64_t seconds;
  };
  std::vector<Candidate> rows;
  rows.reserve(candidates.size());
  {
    auto st = conn.prepare(
        "SELECT id, title, artist, duration, path FROM songs WHERE id IN (SELECT value FROM json_each(?1))");
    st.bind_values(db::json_id_array(candidates));
    while (st.step()) {
      double duration = st.get_f64(3);
      rows.push_back({st.get_i64(0), sql_trim_lower(column_view(st, 1)), sql_trim_lower(column_view(st, 2)),
                      st.get_text(4), duration, static_cast<int64_t>(sqlite_round(duration))});
    }
  }
  // ORDER BY the key texts (byte order), the exact length, then the path.
  std::sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) {
    if (int c = a.title.compare(b.title)) return c < 0;
    if (int c = a.artist.compare(b.artist)) return c < 0;
    if (a.duration != b.duration) return a.duration < b.duration;
    if (int c = a.path.compare(b.path)) return c < 0;
    return a.id < b.id;
  });
  // Rows of one key are now side by side (equal rounded lengths lie between
  // equal exact ones); a key met once is no duplicate.
  auto same_key = [](const Candidate& a, const Candidate& b) {
    return a.seconds == b.seconds && a.title == b.title && a.artist == b.artist;
  };
  std::vector<int64_t> ids;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i + 1;
    while (j < rows.size() && same_key(rows[i], rows[j])) ++j;
    if (j - i > 1)
      for (size_t x = i; x < j; ++x) ids.push_back(rows[x].id);
    i = j;
  }
  return ids;
}

// The genres with present songs, most present songs first. All songs are counted
// per genre on the genre index, then the few missing ones taken off.
std::vector<std::string> genre_names(db::Connection& conn) {
  std::unordered_map<int64_t, int64_t> counts;
  {
    auto st = conn.prepare("SELECT genre_id, COUNT(*) FROM songs WHERE genre_id IS NOT NULL GROUP BY genre_id");
    while (st.step()) counts[st.get_i64(0)] = st.get_i64(1);
  }
  {
    // Found through the missing index; grouping here keeps the planner from
    // walking the genre index instead.
    auto st = conn.prepare("SELECT genre_id FROM songs WHERE missing > 0 OR missing < 0");
    while (st.step())
      if (!st.is_null(0)) counts[st.get_i64(0)] -= 1;
  }
  struct Genre {
    std::string name;
    int64_t count;
  };
  std::vector<Genre> genres;
  auto st = conn.prepare("SELECT id, name FROM genres ORDER BY id");
  while (st.step()) {
    auto it = counts.find(st.get_i64(0));
    if (it != counts.end() && it->second > 0) genres.push_back({st.get_text(1), it->second});
  }
  std::stable_sort(genres.begin(), genres.end(), [](const Genre& a, const Genre& b) { return a.count > b.count; });
  std::vector<std::string> out;
  for (auto& g : genres) out.push_back(std::move(g.name));
  return out;
}

}  // namespace

void register_maintenance_commands(commands::Registry& r) {
  r.add("missing", commands::remembered([](commands::Call& c) -> Json {
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      songs = query_songs(*conn, "WHERE s.missing = 1 ORDER BY s.path", {});
    }
    return songs_json(songs);
  }));

  r.add("find_duplicates", commands::remembered([](commands::Call& c) -> Json {
    std::vector<Song> rows;
    {
      auto conn = c.app().db.lock();
      // Which songs repeat, and their order, move with the library only: after
      // a play or a rating the kept ids are read again as records.
      auto ids = cached_read<std::vector<int64_t>>(
          c.app().read_cache, *conn, "duplicates",
          [](db::Connection& cn) { return duplicate_song_ids(cn); },
          [](const std::vector<int64_t>& v) { return v.capacity() * sizeof(int64_t); }, Reads::library_only());
      rows = songs_by_ids(*conn, *ids);
    }
    Json out = Json::array();
    for (const auto& group : group_duplicates(std::move(rows))) out.push_back(songs_json(group));
    return out;
  }));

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

  r.add("genre_names", commands::remembered([](commands::Call& c) -> Json {
    std::vector<std::string> names;
    {
      auto conn = c.app().db.lock();
      names = genre_names(*conn);
    }
    return Json(names);
  }, Reads::library_only()));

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
