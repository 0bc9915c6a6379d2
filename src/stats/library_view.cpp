#include "stats/library_view.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include <sqlite3.h>

#include "library/warm_reads.hpp"

namespace orvanta::stats {

namespace {

size_t row_count(db::Connection& conn, const char* sql) {
  auto st = conn.prepare(sql);
  return st.step() ? static_cast<size_t>(st.get_i64(0)) : 0;
}

// The links of `sql` (song id, person id[, from the tag]) by song slot; `count`
// counts them, so that their list is sized once. `with_source`: the third
// column says the composer link came from the tag.
SongLinks read_links(db::Connection& conn, const LibraryView& v, const char* count, const char* sql,
                     bool with_source) {
  struct Link {
    int32_t slot;
    int64_t person;
    bool from_tag;
  };
  std::vector<Link> links;
  links.reserve(row_count(conn, count));
  auto st = conn.prepare(sql);
  // Read straight from the statement: these columns are NOT NULL integers (and
  // the comparison's NULL reads as 0), and there are a hundred thousand rows.
  sqlite3_stmt* raw = st.raw();
  while (st.step()) {
    const int32_t slot = v.slot(sqlite3_column_int64(raw, 0));
    if (slot < 0) continue;
    links.push_back({slot, sqlite3_column_int64(raw, 1), with_source && sqlite3_column_int64(raw, 2) != 0});
  }
  // Placed by slot after counting each song's links: no sort, and the read
  // order kept within a song.
  SongLinks out;
  out.start.assign(v.size() + 1, 0);
  for (const Link& l : links) ++out.start[static_cast<size_t>(l.slot) + 1];
  std::partial_sum(out.start.begin(), out.start.end(), out.start.begin());
  out.person.resize(links.size());
  if (with_source) out.from_tag.resize(links.size());
  std::vector<uint32_t> next(out.start.begin(), out.start.end() - 1);
  for (const Link& l : links) {
    const uint32_t at = next[static_cast<size_t>(l.slot)]++;
    out.person[at] = l.person;
    if (with_source) out.from_tag[at] = l.from_tag ? 1 : 0;
  }
  return out;
}

}  // namespace

size_t LibraryView::bytes() const {
  size_t n = song_ids.size() * (sizeof(int64_t) + sizeof(double) + sizeof(int32_t) + 1 + 16);
  for (const AlbumEntry& a : albums) n += sizeof(AlbumEntry) + a.name.size() + (a.artwork ? a.artwork->size() : 0);
  for (const SongLinks* l : {&artists, &composers})
    n += l->start.size() * sizeof(uint32_t) + l->person.size() * sizeof(int64_t) + l->from_tag.size();
  return n;
}

LibraryView read_library_view(db::Connection& conn) {
  LibraryView v;
  {
    const size_t n = row_count(conn, "SELECT count(*) FROM songs");
    v.song_ids.reserve(n);
    v.duration.reserve(n);
    v.album.reserve(n);
    v.missing.reserve(n);
  }
  std::vector<int64_t> album_ids;  // per song, the album id or -1 until the albums are read
  album_ids.reserve(v.song_ids.capacity());
  std::vector<std::pair<int64_t, int32_t>> slots;
  slots.reserve(v.song_ids.capacity());
  {
    auto st = conn.prepare("SELECT id, duration, missing, album_id FROM songs");
    while (st.step()) {
      // Straight from the statement as the links are: the id, the duration and
      // the missing mark are NOT NULL; only the album may be NULL.
      sqlite3_stmt* raw = st.raw();
      const int64_t id = sqlite3_column_int64(raw, 0);
      slots.emplace_back(id, static_cast<int32_t>(v.song_ids.size()));
      v.song_ids.push_back(id);
      v.duration.push_back(sqlite3_column_double(raw, 1));
      v.missing.push_back(sqlite3_column_int64(raw, 2) != 0 ? 1 : 0);
      album_ids.push_back(sqlite3_column_type(raw, 3) == SQLITE_NULL ? -1 : sqlite3_column_int64(raw, 3));
    }
  }
  v.slot_of.build(slots);

  library::IdMap<int32_t> album_slot;
  {
    std::vector<std::pair<int64_t, int32_t>> album_slots;
    auto st = conn.prepare("SELECT id, name, artwork_path FROM albums");
    while (st.step()) {
      album_slots.emplace_back(st.get_i64(0), static_cast<int32_t>(v.albums.size()));
      v.albums.push_back({st.get_i64(0), st.get_text(1), st.opt_text(2), -1});
    }
    album_slot.build(album_slots);
  }
  v.album.resize(album_ids.size(), -1);
  for (size_t i = 0; i < album_ids.size(); ++i) {
    const int32_t* a = album_ids[i] < 0 ? nullptr : album_slot.find(album_ids[i]);
    if (a) v.album[i] = *a;
  }
  {
    std::vector<int32_t> with_cover;
    for (size_t i = 0; i < v.albums.size(); ++i)
      if (v.albums[i].artwork) with_cover.push_back(static_cast<int32_t>(i));
    std::sort(with_cover.begin(), with_cover.end(),
              [&](int32_t a, int32_t b) { return *v.albums[static_cast<size_t>(a)].artwork < *v.albums[static_cast<size_t>(b)].artwork; });
    int32_t rank = -1;
    const std::string* previous = nullptr;
    for (int32_t a : with_cover) {
      const std::string& path = *v.albums[static_cast<size_t>(a)].artwork;
      if (!previous || path != *previous) ++rank;
      v.albums[static_cast<size_t>(a)].artwork_rank = rank;
      previous = &path;
    }
  }

  v.artists = read_links(conn, v, "SELECT count(*) FROM song_artists", "SELECT song_id, artist_id FROM song_artists",
                         false);
  v.composers = read_links(conn, v, "SELECT count(*) FROM song_composers",
                           "SELECT song_id, composer_id, source = 'tag' FROM song_composers", true);
  return v;
}

namespace {

size_t view_bytes(const LibraryView& v) { return v.bytes(); }

}  // namespace

std::shared_ptr<const LibraryView> library_view(db::Connection& conn, ReadCache* cache) {
  if (!cache) return std::make_shared<const LibraryView>(read_library_view(conn));
  return cached_read<LibraryView>(*cache, conn, kLibraryViewKey, read_library_view, view_bytes, Reads::song_facts_only());
}

void keep_library_view_ahead(AppState& app, db::Connection& side) {
  compute_ahead<LibraryView>(app.read_cache, side, kLibraryViewKey, read_library_view, view_bytes,
                             Reads::song_facts_only());
}

void warm_library_view(AppState& state) { library::warm_on_side(state, "listening statistics", keep_library_view_ahead); }

}  // namespace orvanta::stats
