#pragma once
// The entries of normal playlists and mixtapes: adding songs (choosing a mixtape
// side by the tape's length), removing, moving, arranging both sides, and the
// mixtape label.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

struct EntryPosition {
  int64_t id = 0;
  int64_t position = 0;
};

// The playlist's entries in list order: present songs first (side A, side B, then
// position and entry id), then the entries of missing songs in the same order.
std::vector<EntryPosition> playlist_entries(db::Connection& conn, int64_t playlist_id);
std::vector<int64_t> playlist_entry_ids(db::Connection& conn, int64_t playlist_id);

// Gives the entries positions 0..n-1 in the order given; rows already at their
// position are left alone.
void renumber_entries(db::Connection& conn, int64_t playlist_id, const std::vector<EntryPosition>& ordered);

// Total length in seconds of a side's songs, missing songs included.
double side_duration(db::Connection& conn, int64_t playlist_id, const std::string& side);

// The entry list after moving the entry at `from` to index `to`; unchanged when
// either index is out of range.
template <class T>
bool move_in_list(std::vector<T>& list, uint64_t from, uint64_t to) {
  if (from >= list.size() || to >= list.size()) return false;
  T moving = list[from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), moving);
  return true;
}

void register_playlist_entry_commands(commands::Registry& r);

}  // namespace orvanta::library
