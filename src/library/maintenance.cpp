// Housekeeping views: missing songs, probable duplicates, recently played songs,
// genre names, and revealing a song's file in the file manager.
#include <optional>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
#include "library/library_commands.hpp"
#include "library/maintenance_queries.hpp"
#include "library/names.hpp"
#include "library/records.hpp"
#include "library/sort_values.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

// What makes two songs duplicates of each other once their records are in memory; all three fields
// must be equal.
struct DuplicateKey {
  std::string title, artist;
  double seconds = 0;
  bool operator==(const DuplicateKey&) const = default;
};

// The length goes through the same rounding as in duplicate_song_ids, so lengths of 199.6 and
// 200.4 both give 200 here and there.
DuplicateKey duplicate_key(const Song& s) { return {name_key(s.title), name_key(s.artist), sqlite_round(s.duration)}; }

// Each row is compared only with the key of the row before it, so equal keys must arrive side by
// side, as duplicate_song_ids orders them. No rows give no groups.
std::vector<std::vector<Song>> group_duplicates(std::vector<Song> rows) {
  std::vector<std::vector<Song>> groups;
  DuplicateKey current;
  for (Song& s : rows) {
    DuplicateKey key = duplicate_key(s);
    // The test for no groups comes first because a song with blank title and artist and length 0
    // equals the default key, and back() below needs a group to exist.
    if (groups.empty() || !(key == current)) {
      groups.emplace_back();
      current = std::move(key);
    }
    groups.back().push_back(std::move(s));
  }
  return groups;
}

Json missing_command(commands::Call& c) {
  std::vector<Song> songs;
  {
    // The lock ends with this block, before the JSON is built.
    auto conn = c.app().db.lock();
    songs = missing_songs(*conn);
  }
  return songs_json(songs);
}

Json find_duplicates_command(commands::Call& c) {
  std::vector<Song> rows;
  {
    auto conn = c.app().db.lock();
    // Which songs repeat, and their order, move with the library only: after
    // a play or a rating the kept ids are read again as records. Found afresh,
    // their records come with them.
    std::vector<Song> found;
    // Set only when the query runs in this call; it tells a filled `found` from one left empty by
    // a cache hit.
    bool computed = false;
    auto ids = cached_read<std::vector<int64_t>>(
        c.app().read_cache, *conn, "duplicates",
        [&](db::Connection& cn) {
          computed = true;
          return duplicate_song_ids(cn, found);
        },
        [](const std::vector<int64_t>& v) { return v.capacity() * sizeof(int64_t); }, Reads::library_only());
    rows = computed ? std::move(found) : songs_by_ids(*conn, *ids);
  }
  Json out = Json::array();
  for (const auto& group : group_duplicates(std::move(rows))) out.push_back(songs_json(group));
  return out;
}

Json recent_songs_command(commands::Call& c) {
  int64_t limit = commands::arg_i64(c, "limit");
  std::vector<Song> songs;
  {
    auto conn = c.app().db.lock();
    songs = recent_songs(*conn, limit);
  }
  return songs_json(songs);
}

Json genre_names_command(commands::Call& c) {
  std::vector<std::string> names;
  {
    auto conn = c.app().db.lock();
    names = genre_names(*conn);
  }
  return Json(names);
}

Json reveal_in_finder_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "songId");
  std::optional<std::string> path;
  {
    auto conn = c.app().db.lock();
    path = song_path(*conn, id);
  }
  // A song marked missing still has its row, so its path is passed on; only an unknown id ends
  // here.
  if (!path) throw AppError::msg("Song not found");
  c.app().platform().reveal_in_file_manager(*path);
  return nullptr;
}

}  // namespace

void register_maintenance_commands(commands::Registry& r) {
  // Song records carry play counts and ratings, so only the genre names are marked as depending on
  // the library alone.
  r.add("missing", commands::remembered(missing_command));
  r.add("find_duplicates", commands::remembered(find_duplicates_command));
  r.add("recent_songs", recent_songs_command);
  r.add("genre_names", commands::remembered(genre_names_command, Reads::library_only()));
  r.add("reveal_in_finder", reveal_in_finder_command);
}

}  // namespace orvanta::library
