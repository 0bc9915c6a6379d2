#pragma once
// The queries behind the library's totals. The caller holds the connection's lock.
#include <cstdint>

#include "lib/db.hpp"

namespace orvanta::library {

struct LibraryStats {
  int64_t songs = 0, albums = 0, artists = 0, playlists = 0, missing = 0;
  double duration = 0;
};

// The present songs, their length, the albums and artists with a present song
// (as the album grid and the artist list show them), the playlists and the
// missing songs.
LibraryStats library_stats(db::Connection& conn);

// The present songs.
int64_t present_song_count(db::Connection& conn);

}  // namespace orvanta::library
