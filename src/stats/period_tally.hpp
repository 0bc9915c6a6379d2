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

// Per song slot of the view, the plays of a period. Its storage (1.6 MB at
// 100,000 songs) is taken from what the last call handed back, and handed back
// when done: fresh memory of that size costs more in page faults than a month's
// whole tally.
class SongTallies {
 public:
  explicit SongTallies(size_t songs);
  SongTallies(SongTallies&& other) noexcept : v_(std::move(other.v_)) {}
  SongTallies& operator=(SongTallies&&) = delete;
  ~SongTallies();
  SongTally& operator[](size_t slot) { return v_[slot]; }
  const SongTally& operator[](size_t slot) const { return v_[slot]; }

 private:
  std::vector<SongTally> v_;
};

struct PeriodTally {
  explicit PeriodTally(size_t songs) : per_song(songs) {}
  int64_t plays = 0;
  double seconds = 0;
  std::optional<int64_t> first_play;
  SongTallies per_song;                               // by slot of the library view
  std::vector<int32_t> played;                        // the slots with plays, each once
  std::vector<std::pair<int64_t, DayTally>> per_day;  // by local day number
  std::array<std::array<int64_t, 24>, 7> heatmap{};
};

// The plays at or after `since` whose song has a row (the history cascades with
// it anyway), read through the index of play times with their songs.
PeriodTally tally_plays(db::Connection& conn, const LibraryView& view, int64_t since);

}  // namespace orvanta::stats
