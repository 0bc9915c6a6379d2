/*
 * Loads song facts into parallel arrays, where a song's position is its slot, and builds the id
 * lookup from the pairs gathered on the way. One constructor reads the whole table and picks out
 * the forgotten candidates in the same pass; the other reads just the listed songs and leaves that
 * list empty.
 */
#include "stats/song_table.hpp"

#include <utility>

namespace orvanta::stats {

namespace {

// The columns id, duration, missing, album_id from the statement's first four.
SongInfo read_info(db::Statement& st) {
  SongInfo info;
  info.duration = st.get_f64(1);
  info.missing = st.get_i64(2) != 0;
  if (!st.is_null(3)) {
    info.has_album = true;
    info.album_id = st.get_i64(3);
  }
  return info;
}

}  // namespace

void SongTable::add(int64_t id, const SongInfo& info, std::vector<std::pair<int64_t, int64_t>>& slots) {
  // The slot is the size before the push, so this line must come first.
  slots.emplace_back(id, static_cast<int64_t>(info_.size()));
  ids_.push_back(id);
  info_.push_back(info);
}

SongTable::SongTable(db::Connection& conn, int64_t forgotten_cutoff) {
  int64_t count = 0;
  {
    auto st = conn.prepare("SELECT count(*) FROM songs");
    if (st.step()) count = st.get_i64(0);
  }
  std::vector<std::pair<int64_t, int64_t>> slots;
  slots.reserve(static_cast<size_t>(count));
  info_.reserve(static_cast<size_t>(count));
  ids_.reserve(static_cast<size_t>(count));
  auto st = conn.prepare(
      "SELECT id, duration, missing, album_id, favorite = 1 OR rating >= 4, play_count, rating, last_played FROM songs");
  while (st.step()) {
    const int64_t id = st.get_i64(0);
    const SongInfo info = read_info(st);
    add(id, info, slots);
    // A song never played counts as forgotten too; one last played exactly at the cutoff does not.
    if (!info.missing && st.get_i64(4) != 0 && (st.is_null(7) || st.get_i64(7) < forgotten_cutoff))
      forgotten_.push_back({id, st.get_i64(5), st.get_i64(6)});
  }
  slots_.build(slots);
}

// Slots follow the order SQLite returns, not that of `ids`. An id listed twice still gives one
// slot, and an id without a row gives none.
SongTable::SongTable(db::Connection& conn, const std::vector<int64_t>& ids) {
  std::vector<std::pair<int64_t, int64_t>> slots;
  slots.reserve(ids.size());
  info_.reserve(ids.size());
  ids_.reserve(ids.size());
  auto st =
      conn.prepare("SELECT id, duration, missing, album_id FROM songs WHERE id IN (SELECT value FROM json_each(?1))");
  st.bind_values(db::json_id_array(ids));
  while (st.step()) add(st.get_i64(0), read_info(st), slots);
  slots_.build(slots);
}

}  // namespace orvanta::stats
