#pragma once
// Totals of artists and composers over their present songs: read from the counts
// per album that the database keeps (lib/group_totals), or, where it keeps none,
// computed in one pass over narrow index reads instead of grouping a join of
// every link with every song.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::library {

// The summaries of the artists linked to present songs (credited on the song, or
// album artist of its album), in artist id order; only the artists in `only`
// when it is given.
std::vector<ArtistSummary> artist_summaries(db::Connection& conn, const std::optional<std::vector<int64_t>>& only);

// The same from the totals the database keeps per artist and album; nothing
// when it keeps none (a database that could not be written when they were made).
std::optional<std::vector<ArtistSummary>> kept_artist_summaries(db::Connection& conn,
                                                                const std::optional<std::vector<int64_t>>& only);

// Every artist's number of present songs from the kept totals, (artist id, songs)
// in artist id order, artists without present songs left out; nothing when the
// database keeps none.
std::optional<std::vector<std::pair<int64_t, int64_t>>> kept_artist_song_counts(db::Connection& conn);

// The same summaries through the link query restricted to a few artists (SQL
// side; fast while the list is short). In artist id order.
std::vector<ArtistSummary> query_artists_among(db::Connection& conn, const std::vector<int64_t>& artist_ids);

// The summaries of the composers linked to present songs; credits taken from the
// album artist count only with `fallback`. In composer id order.
std::vector<ArtistSummary> composer_summaries(db::Connection& conn, bool fallback);

}  // namespace orvanta::library
