#pragma once
// The ORDER BY texts of the song list, chosen from a fixed table by the sort key.
#include <string>

namespace orvanta::library {

// Unknown keys (an empty one included, and any other case) order by title.
std::string song_order_clause(const std::string& sort, bool desc);

}  // namespace orvanta::library
