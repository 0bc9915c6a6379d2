#pragma once
// The queries behind the user's marks on songs. The caller holds the connection's lock.
#include <cstdint>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::library {

void set_song_rating(db::Connection& conn, int64_t song_id, int64_t stars);
// Flips the song's favourite flag and gives the new one; "Query returned no
// rows" when no song has this id.
bool toggle_favorite(db::Connection& conn, int64_t song_id);
// The present favourites by title.
std::vector<Song> favorite_songs(db::Connection& conn);

}  // namespace orvanta::library
