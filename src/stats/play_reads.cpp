#include "stats/play_reads.hpp"

#include <algorithm>

namespace orvanta::stats {

namespace {

int64_t single_i64(db::Connection& conn, const char* sql, int64_t value) {
  auto st = conn.prepare(sql);
  st.bind_values(value);
  return st.step() && !st.is_null(0) ? st.get_i64(0) : 0;
}

// Appends the plays the statement yields, by song id; returns how many rows it read.
int64_t take_plays(db::Statement& st, std::vector<Play>& out) {
  int64_t rows = 0;
  while (st.step()) {
    ++rows;
    out.push_back({st.get_i64(0), st.get_i64(1)});
  }
  return rows;
}

}  // namespace

std::vector<Play> read_raw_plays(db::Connection& conn, int64_t since, bool recent_only) {
  std::vector<Play> out;
  if (recent_only) {
    // The time index pays for a month of plays.
    out.reserve(static_cast<size_t>(
        single_i64(conn, "SELECT count(*) FROM play_history WHERE played_at >= ?1", since)));
    auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE played_at >= ?1");
    st.bind_values(since);
    take_plays(st, out);
    return out;
  }
  if (since <= 0) {
    // All time: one straight pass. The whole table bounds the count; the room is
    // only reserved, and only what is filled is ever touched.
    auto count = conn.prepare("SELECT count(*) FROM play_history");
    if (count.step()) out.reserve(static_cast<size_t>(count.get_i64(0)));
    auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE +played_at >= ?1");
    st.bind_values(since);
    take_plays(st, out);
    return out;
  }
  // A year: walking the time index through the table costs several times one
  // straight pass. Plays are written as they happen, so the rows of the period
  // usually start at the row of its earliest play: pass over those, and over the
  // rows before it only when the index counts more plays than that found.
  const int64_t expected = single_i64(conn, "SELECT count(*) FROM play_history WHERE played_at >= ?1", since);
  out.reserve(static_cast<size_t>(expected));
  if (expected == 0) return out;
  const int64_t from = single_i64(
      conn, "SELECT id FROM play_history WHERE played_at >= ?1 ORDER BY played_at, id LIMIT 1", since);
  std::vector<Play> later;
  later.reserve(static_cast<size_t>(expected));
  auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE id >= ?1 AND +played_at >= ?2");
  st.bind_values(from, since);
  const int64_t found = take_plays(st, later);
  if (found >= expected) return later;
  auto before = conn.prepare("SELECT song_id, played_at FROM play_history WHERE id < ?1 AND +played_at >= ?2");
  before.bind_values(from, since);
  take_plays(before, out);
  out.insert(out.end(), later.begin(), later.end());
  return out;
}

Plays slot_plays(const std::vector<Play>& raw, const SongTable& songs) {
  Plays out;
  out.plays.reserve(raw.size());
  for (const Play& p : raw) {
    const int64_t index = songs.index(p.song);
    if (index < 0) continue;
    out.plays.push_back({index, p.at});
    const int64_t hour = p.at / 3600 - (p.at % 3600 < 0);
    if (out.hours.empty() || out.hours.back() != hour) out.hours.push_back(hour);
  }
  return out;
}

std::optional<std::vector<int64_t>> few_played_songs(db::Connection& conn, const std::vector<Play>& raw, bool always) {
  std::vector<int64_t> ids;
  ids.reserve(raw.size());
  for (const Play& p : raw) ids.push_back(p.song);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (always) return ids;
  int64_t library = 0;
  {
    auto st = conn.prepare("SELECT max(id) - min(id) + 1 FROM songs");  // the id span: two index probes
    if (st.step() && !st.is_null(0)) library = st.get_i64(0);
  }
  if (static_cast<int64_t>(ids.size()) * 8 > library) return std::nullopt;
  return ids;
}

}  // namespace orvanta::stats
