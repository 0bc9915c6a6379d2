#pragma once
// Forgotten favourites: well-liked present songs (favourites, four stars up) not
// played since a cutoff.
#include <cstdint>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::stats {

// The twenty most played, then the best rated, then in row order. Read through
// the index of well-liked present songs in that order, which stops at the
// twentieth instead of reading every such song.
std::vector<library::Song> forgotten_favourites(db::Connection& conn, int64_t cutoff);

}  // namespace orvanta::stats
