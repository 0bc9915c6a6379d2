#pragma once
// What the listening statistics need of the library, in slots indexed by
// position: every song's duration, album and missing mark, the albums with their
// covers, and the artist and composer links of every song. None of it changes
// with listening, nor with most changes of the library (titles, years, genres,
// playlists): it is kept in the read cache while the song facts it is made of
// are unchanged (lib/data_versions.hpp), and a play costs the next call only the
// reading of the plays; a change of one kind of song fact, the reading of that
// part (below).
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
  std::vector<unsigned char> from_tag;      // the composer link's source is the tag
  int64_t min_person = 0, max_person = -1;  // the range of `person`
};

// The view is put together from parts, each read by itself and kept in the read
// cache by the one count of the song facts it reads (lib/data_versions.hpp): a
// change of a song's duration reads the songs again, and takes the albums and
// the links as they were kept.

// Every song, in the order read (by presence and album, not by id): its slot is
// its place here.
struct SongFacts {
  std::vector<int64_t> ids;
  std::vector<double> duration;
  std::vector<unsigned char> missing;
  std::vector<int64_t> album_id;    // -1 without one
  library::IdMap<int32_t> slot_of;  // song id -> slot
  size_t bytes() const;
};

struct AlbumFacts {
  std::vector<AlbumEntry> albums;
  library::IdMap<int32_t> slot_of;  // album id -> place in `albums`
  size_t bytes() const;
};

// The rows of one link table, in the order read: (song id, person id[, from the
// tag]).
struct LinkRows {
  std::vector<int64_t> song, person;
  std::vector<unsigned char> from_tag;
  size_t bytes() const;
};

struct LibraryView {
  std::shared_ptr<const SongFacts> songs;
  std::shared_ptr<const AlbumFacts> album_facts;
  std::vector<int32_t> album;  // per slot: place in `albums()`, or -1
  SongLinks artists, composers;

  int64_t song_id(size_t slot) const { return songs->ids[slot]; }
  double duration(size_t slot) const { return songs->duration[slot]; }
  bool missing(size_t slot) const { return songs->missing[slot] != 0; }
  const std::vector<AlbumEntry>& albums() const { return album_facts->albums; }
  // The song's slot, or -1 when it has no row.
  int32_t slot(int64_t song_id) const {
    const int32_t* s = songs->slot_of.find(song_id);
    return s ? *s : -1;
  }
  size_t size() const { return songs->ids.size(); }
  size_t bytes() const;
};

// Read whole, or with its parts taken from `cache` while the counts each reads
// are unchanged (and kept there when read).
LibraryView read_library_view(db::Connection& conn, ReadCache* cache = nullptr);

// The view, kept in `cache` by the library's change count when there is one.
std::shared_ptr<const LibraryView> library_view(db::Connection& conn, ReadCache* cache);

// Its key in the read cache, and its parts'.
inline constexpr const char* kLibraryViewKey = "stats:library";
inline constexpr const char* kSongFactsKey = "stats:library:songs";
inline constexpr const char* kAlbumFactsKey = "stats:library:albums";
inline constexpr const char* kArtistLinksKey = "stats:library:artists";
inline constexpr const char* kComposerLinksKey = "stats:library:composers";

// Builds the view ahead on `side`, a connection of its own, for the program's
// read cache: the first statistics call then finds it kept, or begun before it
// asked (lib/read_cache.hpp, compute_ahead).
void keep_library_view_ahead(AppState& app, db::Connection& side);
// The same in the background (library/warm_reads.hpp, warm_on_side). The state
// must outlive the task.
void warm_library_view(AppState& state);

}  // namespace orvanta::stats
