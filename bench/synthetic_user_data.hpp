#pragma once
// Plays and playlists added to a synthetic library (synthetic_library.hpp):
// 1,000,000 plays spread over the last three years, leaning toward a popular
// fifth of the songs, and 201 playlists: "List 0" … "List 199" of 500 entries
// (every fourth a C-90 mixtape split into two sides) and "Long list" of 10,000.
#include "lib/db.hpp"

namespace orvanta::bench {

// Fills a library built by build_synthetic_library; the caller holds the connection.
void add_user_data(db::Connection& conn);

}  // namespace orvanta::bench
