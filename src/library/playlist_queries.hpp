#pragma once
// The Playlist record and the queries behind the playlist commands: the lists
// with their song counts, one list's contents, creating, renaming and removing.
// The caller holds the connection's lock for the functions taking a connection;
// rules texts are read by the others, before the lock is taken.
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

// A smart list's rules made ready for its queries: translated, with the limit to
// apply, and the rules text they were read from.
struct SmartQuery {
  std::optional<std::string> text;
  SmartSql sql;
  std::optional<int64_t> limit;
};
// From a stored rules text, read as parse_smart_rules reads it (never fails).
SmartQuery smart_query(std::optional<std::string> text);
// From a text already read into `rules`.
SmartQuery smart_query(std::string text, const SmartRules& rules);

// Queries made ready for smart lists, by list id. The functions below that take
// them use a list's ready query when it was made from the rules text the list
// holds, and read the text afresh otherwise (it changed meanwhile, or none is ready).
using SmartQueries = std::unordered_map<int64_t, SmartQuery>;

// The rules texts of the smart lists (of list `id` alone, when given), as stored:
// read them with smart_query once the lock is released.
std::vector<std::pair<int64_t, std::optional<std::string>>> smart_rules_texts(db::Connection& conn,
                                                                              std::optional<int64_t> id);

// Fails with "Query returned no rows" when no playlist has this id.
Playlist load_playlist(db::Connection& conn, int64_t id, const SmartQueries* ready = nullptr);

// Present songs per list, for every list with entries: as load_playlist counts
// them one list at a time.
using EntryCounts = std::unordered_map<int64_t, int64_t>;
EntryCounts entry_counts(db::Connection& conn);

// Every list, normal lists first, then mixtapes, then smart lists, each by name.
// Normal lists and mixtapes take their song count from `counts`; smart lists are
// counted here.
std::vector<Playlist> all_playlists(db::Connection& conn, const EntryCounts& counts,
                                    const SmartQueries* ready = nullptr);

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
PlaylistContents playlist_contents(db::Connection& conn, int64_t id, const AlbumLoudness* album_loudness = nullptr,
                                   const SmartQueries* ready = nullptr);

// The normal lists and mixtapes with at least `min_entries` entries (missing
// songs' included), longest first: the ids with their entry counts.
std::vector<std::pair<int64_t, int64_t>> long_lists(db::Connection& conn, int64_t min_entries);

// Reads a rules text for saving, before the lock is taken: a text that does not
// read is refused with "Invalid rules: {}".
SmartRules read_rules_for_saving(const std::string& text);
// Refuses rules whose translated query the database cannot prepare: "Invalid
// rules: too many rules" when its expression is too deep for the database, else
// "Invalid rules: {}" with the database's text.
void check_rules_query(db::Connection& conn, const SmartSql& q);

// The new list's id.
int64_t insert_playlist(db::Connection& conn, const std::string& name, const std::string& kind,
                        const std::optional<std::string>& rules);
// Renames the list; its rules change only when `rules` is given.
void update_playlist(db::Connection& conn, int64_t id, const std::string& name,
                     const std::optional<std::string>& rules);
void delete_playlist(db::Connection& conn, int64_t id);

}  // namespace orvanta::library
