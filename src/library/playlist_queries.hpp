#pragma once
// The Playlist record and the queries behind the playlist commands: the lists
// with their song counts, one list's contents, creating, renaming and removing.
// The caller holds the connection's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/db.hpp"
#include "library/records.hpp"
#include "library/smart_rules.hpp"

namespace orvanta::library {

struct Playlist {
  int64_t id = 0;
  std::string name;
  std::string kind;
  std::optional<std::string> rules;
  std::optional<std::string> meta;
  int64_t song_count = 0;
};

// Fails with "Query returned no rows" when no playlist has this id.
Playlist load_playlist(db::Connection& conn, int64_t id);

// Present songs per list, for every list with entries: as load_playlist counts
// them one list at a time.
using EntryCounts = std::unordered_map<int64_t, int64_t>;
EntryCounts entry_counts(db::Connection& conn);

// Every list, normal lists first, then mixtapes, then smart lists, each by name.
// Normal lists and mixtapes take their song count from `counts`; smart lists are
// counted here.
std::vector<Playlist> all_playlists(db::Connection& conn, const EntryCounts& counts);

// The list's entries, missing songs' included.
int64_t entry_count(db::Connection& conn, int64_t id);

// A list as its page shows it: the songs, and for normal lists and mixtapes the
// entry id and side of each.
struct PlaylistContents {
  Playlist playlist;
  std::vector<Song> songs;
  std::vector<int64_t> entry_ids;
  std::vector<std::string> sides;
};
// `album_loudness`: every album's average, read before (for a long list), or
// none to read the averages of the list's albums here.
PlaylistContents playlist_contents(db::Connection& conn, int64_t id, const AlbumLoudness* album_loudness = nullptr);

// The normal lists and mixtapes with at least `min_entries` entries (missing
// songs' included), longest first: the ids with their entry counts.
std::vector<std::pair<int64_t, int64_t>> long_lists(db::Connection& conn, int64_t min_entries);

// Reads a rules text for saving: refuses text that does not read, or whose
// translated query the database cannot prepare, with "Invalid rules: {}".
SmartRules validate_rules_for_saving(db::Connection& conn, const std::string& text);

// The new list's id.
int64_t insert_playlist(db::Connection& conn, const std::string& name, const std::string& kind,
                        const std::optional<std::string>& rules);
// Renames the list; its rules change only when `rules` is given.
void update_playlist(db::Connection& conn, int64_t id, const std::string& name,
                     const std::optional<std::string>& rules);
void delete_playlist(db::Connection& conn, int64_t id);

}  // namespace orvanta::library
