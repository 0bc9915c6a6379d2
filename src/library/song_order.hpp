#pragma once
// The order of the song list, chosen from a fixed table by the sort key.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::library {

// The ORDER BY text. Unknown keys (an empty one included, and any other case)
// order by title.
std::string song_order_clause(const std::string& sort, bool desc);

// The ids of present songs in that order, from `offset` (below 0: from the
// start) for `limit` songs (below 0: all). Rows that tie on every column come in
// id order. The keys are read in one pass and ordered here, so a page deep in
// the list costs no more than the first one.
std::vector<int64_t> sorted_song_ids(db::Connection& conn, const std::string& sort, bool desc, int64_t offset,
                                     int64_t limit);

// Whether a window of this order is read along an index from the order's head,
// at the cost of the rows up to its end rather than of the whole list.
bool reads_page_by_index(const std::string& sort, bool desc);

}  // namespace orvanta::library
