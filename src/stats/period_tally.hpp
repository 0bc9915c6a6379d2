#pragma once
// The plays of a period counted in one pass in time order: totals, per song slot,
// per local day, and by local weekday and hour.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lib/db.hpp"
#include "stats/library_view.hpp"

namespace orvanta::stats {

struct SongTally {
  int64_t plays = 0;
  int64_t last = 0;  // the latest play
};

struct DayTally {
  int64_t plays = 0;
  double seconds = 0;
};

struct PeriodTally {
  int64_t plays = 0;
  double seconds = 0;
  std::optional<int64_t> first_play;
  std::vector<SongTally> per_song;  // by slot of the library view
  std::vector<int32_t> played;      // the slots with plays, each once
  std::vector<std::pair<int64_t, DayTally>> per_day;  // by local day number
  std::array<std::array<int64_t, 24>, 7> heatmap{};
};

// The plays at or after `since` whose song has a row (the history cascades with
// it anyway), read through the index of play times with their songs.
PeriodTally tally_plays(db::Connection& conn, const LibraryView& view, int64_t since);

}  // namespace orvanta::stats
