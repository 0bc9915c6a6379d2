#include "stats/period_tally.hpp"

#include <sqlite3.h>

#include <array>
#include <mutex>

#include "stats/local_clock.hpp"

namespace orvanta::stats {

namespace {

// One storage kept for the process, not one per thread: calls seldom overlap,
// and one that finds it taken makes its own.
std::mutex g_kept_mutex;
std::vector<SongTally> g_kept;

}  // namespace

SongTallies::SongTallies(size_t songs) {
  {
    std::lock_guard lock(g_kept_mutex);
    v_.swap(g_kept);
  }
  v_.assign(songs, SongTally{});
}

SongTallies::~SongTallies() {
  std::lock_guard lock(g_kept_mutex);
  if (v_.capacity() > g_kept.capacity()) v_.swap(g_kept);
}

PeriodTally tally_plays(db::Connection& conn, const LibraryView& view, int64_t since) {
  PeriodTally out(view.size());
  LocalClock clock(conn);
  DayTally* day = nullptr;
  int64_t day_number = 0;
  auto st = conn.cached(
      "SELECT played_at, song_id FROM play_history INDEXED BY play_history_time_song WHERE played_at >= ?1\n"
      "ORDER BY played_at");
  st.bind_values(since);
  // In batches: the rows read first, then the batch's slots looked up in one
  // tight loop, their songs' tallies and durations fetched ahead, and then the
  // plays counted in time order. Row by row, each of these random reads waited
  // in turn behind the next row's reading, and they were most of a year's call.
  constexpr size_t kBatch = 256;
  std::array<int64_t, kBatch> at_of;
  std::array<int64_t, kBatch> song_of;
  std::array<int32_t, kBatch> slot_of;
  sqlite3_stmt* raw = st.raw();
  for (bool more = true; more;) {
    size_t n = 0;
    while (n < kBatch && (more = st.step())) {
      at_of[n] = sqlite3_column_int64(raw, 0);
      song_of[n] = sqlite3_column_int64(raw, 1);
      ++n;
    }
    for (size_t i = 0; i < n; ++i) {
      slot_of[i] = view.slot(song_of[i]);
      if (slot_of[i] < 0) continue;
      __builtin_prefetch(&out.per_song[static_cast<size_t>(slot_of[i])], 1);
      __builtin_prefetch(view.songs->duration.data() + slot_of[i]);
    }
    for (size_t i = 0; i < n; ++i) {
      const int64_t at = at_of[i];
      const int32_t slot = slot_of[i];
      if (slot < 0) continue;
      const double duration = view.duration(static_cast<size_t>(slot));
      SongTally& song = out.per_song[static_cast<size_t>(slot)];
      if (song.plays++ == 0) out.played.push_back(slot);
      song.last = at;  // in time order
      const LocalParts local = clock.parts(at);
      if (!day || day_number != local.day) {
        // Local days come in order, but a clock set back across midnight can
        // return to the day before.
        day = nullptr;
        if (!out.per_day.empty() && out.per_day.back().first >= local.day)
          for (auto& [d, t] : out.per_day)
            if (d == local.day) day = &t;
        if (!day) day = &out.per_day.emplace_back(local.day, DayTally{}).second;
        day_number = local.day;
      }
      ++day->plays;
      day->seconds += duration;
      if (local.weekday >= 0 && local.weekday < 7 && local.hour >= 0 && local.hour < 24)
        ++out.heatmap[static_cast<size_t>(local.weekday)][static_cast<size_t>(local.hour)];
      out.seconds += duration;
      ++out.plays;
      if (!out.first_play) out.first_play = at;
    }
  }
  return out;
}

}  // namespace orvanta::stats
