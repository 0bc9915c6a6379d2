#pragma once
// The queries behind the artist, album and composer views: one artist, album or
// composer with its albums and songs. The caller holds the connection's lock.
#include <cstdint>
#include <optional>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::library {

// The artist's summary, or nothing when no artist has this id.
std::optional<ArtistSummary> artist_summary(db::Connection& conn, int64_t id);
// The albums it is album artist of and those of its credited songs (albums
// without a present song left out): its own first, then newest first and by name.
std::vector<Album> artist_albums(db::Connection& conn, int64_t id);
// Its credited present songs and those of its albums, most played first.
std::vector<Song> artist_songs(db::Connection& conn, int64_t id);

std::optional<Album> album_by_id(db::Connection& conn, int64_t id);
// The album's present songs in disc and track order.
std::vector<Song> album_songs(db::Connection& conn, int64_t id);

// `fallback`: credits taken from the album artist count too (composer_summaries).
std::optional<ArtistSummary> composer_by_id(db::Connection& conn, bool fallback, int64_t id);
std::vector<Album> composer_albums(db::Connection& conn, bool fallback, int64_t id);
std::vector<Song> composer_songs(db::Connection& conn, bool fallback, int64_t id);

}  // namespace orvanta::library
