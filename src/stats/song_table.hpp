#pragma once
// The songs the listening statistics count plays of: what a period needs of each
// song, kept small, in packed slots looked up by song id.
#include <cstdint>
#include <vector>

#include "lib/db.hpp"
#include "library/id_map.hpp"

namespace orvanta::stats {

struct SongInfo {
  double duration = 0;
  int64_t album_id = 0;
  bool has_album = false;
  bool missing = false;
};

// A well-liked present song not played for a year.
struct Forgotten {
  int64_t id;
  int64_t play_count;
  int64_t rating;
};

class SongTable {
 public:
  // Every song, in one pass; forgotten favourites (not played since
  // `forgotten_cutoff`) are picked out on the same pass.
  SongTable(db::Connection& conn, int64_t forgotten_cutoff);
  // Only the songs of `ids` (the played ones, when they are few), read through
  // the id index. Forgotten favourites are not picked out: see forgotten_songs.
  SongTable(db::Connection& conn, const std::vector<int64_t>& ids);

  // The song's slot in this table, or -1.
  int64_t index(int64_t id) const {
    const int64_t* slot = slots_.find(id);
    return slot ? *slot : -1;
  }
  // Slots run from 0 to size(), each holding one song.
  size_t size() const { return info_.size(); }
  int64_t id(size_t i) const { return ids_[i]; }
  const SongInfo& info(size_t i) const { return info_[i]; }
  const std::vector<Forgotten>& forgotten() const { return forgotten_; }

 private:
  void add(int64_t id, const SongInfo& info, std::vector<std::pair<int64_t, int64_t>>& slots);
  std::vector<SongInfo> info_;
  std::vector<int64_t> ids_;
  library::IdMap<int64_t> slots_;  // song id -> slot
  std::vector<Forgotten> forgotten_;
};

}  // namespace orvanta::stats
