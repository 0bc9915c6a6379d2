#pragma once
// The queries behind the housekeeping views. The caller holds the connection's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"

namespace orvanta::library {

// Every present song that shares its trimmed, lower-cased title and artist and
// its rounded length with another present song, ordered by those keys, the exact
// length and the path. Their records, in the same order, go to `records`.
std::vector<int64_t> duplicate_song_ids(db::Connection& conn, std::vector<Song>& records);

// The genres with present songs, most present songs first.
std::vector<std::string> genre_names(db::Connection& conn);

// The missing songs by path.
std::vector<Song> missing_songs(db::Connection& conn);
// The present songs played last, the latest first.
std::vector<Song> recent_songs(db::Connection& conn, int64_t limit);
// The song's file, or nothing when no song has this id.
std::optional<std::string> song_path(db::Connection& conn, int64_t song_id);

}  // namespace orvanta::library
