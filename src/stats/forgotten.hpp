#pragma once
// Forgotten favourites: well-liked present songs not played for a year.
#include <cstdint>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"
#include "stats/song_table.hpp"

namespace orvanta::stats {

// Well-liked present songs not played since `cutoff`, found through the
// partial index of well-liked songs.
std::vector<Forgotten> forgotten_songs(db::Connection& conn, int64_t cutoff);

// The twenty to show of the candidates: the most played first, then the best
// rated, then in row order.
std::vector<library::Song> pick_forgotten(db::Connection& conn, std::vector<Forgotten> candidates);

}  // namespace orvanta::stats
