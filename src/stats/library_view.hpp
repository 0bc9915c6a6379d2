#pragma once
// What the listening statistics need of the library, in slots indexed by
// position: every song's duration, album and missing mark, the albums with their
// covers, and the artist and composer links of every song. None of it changes
// with listening, nor with most changes of the library (titles, years, genres,
// playlists): it is kept in the read cache while the song facts it is made of
// are unchanged (lib/data_versions.hpp), and a play costs the next call only the
// reading of the plays.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/db.hpp"
#include "lib/read_cache.hpp"
#include "library/id_map.hpp"

namespace orvanta::stats {

struct AlbumEntry {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> artwork;
  // The cover's place among all covers in text order (equal paths share it);
  // -1 without a cover. The greater rank is the greater path, as SQL's MAX.
  int32_t artwork_rank = -1;
};

// Per song slot, the ids of the people linked to it.
struct SongLinks {
  std::vector<uint32_t> start;  // links of slot i: [start[i], start[i + 1])
  std::vector<int64_t> person;
  std::vector<unsigned char> from_tag;  // the composer link's source is the tag
};

struct LibraryView {
  std::vector<int64_t> song_ids;
  std::vector<double> duration;
  std::vector<int32_t> album;  // slot in `albums`, or -1
  std::vector<unsigned char> missing;
  library::IdMap<int32_t> slot_of;  // song id -> slot
  std::vector<AlbumEntry> albums;
  SongLinks artists, composers;

  // The song's slot, or -1 when it has no row.
  int32_t slot(int64_t song_id) const {
    const int32_t* s = slot_of.find(song_id);
    return s ? *s : -1;
  }
  size_t size() const { return song_ids.size(); }
  size_t bytes() const;
};

LibraryView read_library_view(db::Connection& conn);

// The view, kept in `cache` by the library's change count when there is one.
std::shared_ptr<const LibraryView> library_view(db::Connection& conn, ReadCache* cache);

// Its key in the read cache.
inline constexpr const char* kLibraryViewKey = "stats:library";

// Builds the view ahead on `side`, a connection of its own, for the program's
// read cache: the first statistics call then finds it kept, or begun before it
// asked (lib/read_cache.hpp, compute_ahead).
void keep_library_view_ahead(AppState& app, db::Connection& side);
// The same in the background (library/warm_reads.hpp, warm_on_side). The state
// must outlive the task.
void warm_library_view(AppState& state);

}  // namespace orvanta::stats
