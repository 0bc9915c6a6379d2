#pragma once
// The song section of the library search.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "lib/read_cache.hpp"
#include "library/records.hpp"

namespace orvanta::library {

// Up to 50 present songs for a trimmed, non-empty query: full-text prefix matches
// by relevance, then most played. Above `ranked_match_limit` matches the
// relevance order is not computed (a prefix that nearly every row has, a single
// letter say, scores every row almost the same, and scoring them all costs more
// than the rest of the search): those come most played first. When the full-text
// engine refuses the query, songs whose title, artist or album contains the text.
// `matches_cache`, when given, keeps the matches of such a broad query while the
// library is unchanged, so a play only walks the play counts again.
std::vector<Song> search_songs(db::Connection& conn, const std::string& query, int64_t ranked_match_limit = 5000,
                               ReadCache* matches_cache = nullptr);

}  // namespace orvanta::library
