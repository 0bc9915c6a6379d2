#pragma once
// Reading the plays of a period: by song id first, then by slot in the song table
// together with the UTC hours that hold them. Counted per song and per day
// afterwards, so no statement has to join or sort a million rows.
#include <cstdint>
#include <optional>
#include <vector>

#include "lib/db.hpp"
#include "stats/song_table.hpp"

namespace orvanta::stats {

struct Play {
  int64_t song;
  int64_t at;
};

// The plays whose song has a row (the history cascades with it anyway), each
// with its song's slot in the table, and the UTC hours that hold them.
struct Plays {
  std::vector<Play> plays;
  std::vector<int64_t> hours;
};

// The plays since `since` by song id, in row order (with `recent_only`, in time
// order, as the time index gives them).
std::vector<Play> read_raw_plays(db::Connection& conn, int64_t since, bool recent_only);

Plays slot_plays(const std::vector<Play>& raw, const SongTable& songs);

// The distinct songs of the plays, when they are few beside the library (a
// month's listening), or always with `always`. None when most of the library was
// played, where one pass over every song costs less.
std::optional<std::vector<int64_t>> few_played_songs(db::Connection& conn, const std::vector<Play>& raw, bool always);

}  // namespace orvanta::stats
