#pragma once
// The most played songs, artists, composers and albums of a period, from its
// plays counted per song slot; equal counts go to the lower id (for songs: to the
// more recently played first).
#include <cstdint>
#include <utility>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"
#include "stats/library_view.hpp"
#include "stats/listening_stats.hpp"
#include "stats/period_tally.hpp"

namespace orvanta::stats {

// Present songs only.
std::vector<std::pair<library::Song, int64_t>> top_songs(db::Connection& conn, const LibraryView& view,
                                                         const PeriodTally& tally);

// Plays per linked person (artist or composer; with `tag_only`, only links whose
// source is the tag): a play counts for every person of its song. The cover is the
// greatest album cover path of the person's played songs. `name_sql` reads a
// person's name by id.
std::vector<TopItem> top_people(db::Connection& conn, const SongLinks& links, bool tag_only, const char* name_sql,
                                const LibraryView& view, const PeriodTally& tally);

std::vector<TopItem> top_albums(const LibraryView& view, const PeriodTally& tally);

}  // namespace orvanta::stats
