#pragma once
// The album list: every album with present songs, in one of the album orders.
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::library {

// The ORDER BY text for an album sort key ("artist", "recent", "year"; any other
// text orders by name).
const char* album_order(const std::string& sort);

// The same list as the album query grouped by album in that order; the totals are
// gathered in one pass over the songs. Albums that tie on every key come in id order.
std::vector<Album> list_albums(db::Connection& conn, const std::string& sort);

}  // namespace orvanta::library
