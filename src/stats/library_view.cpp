#include "stats/library_view.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "library/warm_reads.hpp"

namespace orvanta::stats {

namespace {

size_t row_count(db::Connection& conn, const char* sql) {
  auto st = conn.prepare(sql);
  return st.step() ? static_cast<size_t>(st.get_i64(0)) : 0;
}

// The rows of a link table: `sql` reads (song id, person id[, from the tag]);
// `count` counts them, so that their lists are sized once. `with_source`: the
// third column says the composer link came from the tag.
LinkRows read_link_rows(db::Connection& conn, const char* count, const char* sql, bool with_source) {
  LinkRows out;
  const size_t n = row_count(conn, count);
  out.song.reserve(n);
  out.person.reserve(n);
  if (with_source) out.from_tag.reserve(n);
  auto st = conn.prepare(sql);
  // Read straight from the statement: these columns are NOT NULL integers (and
  // the comparison's NULL reads as 0), and there are a hundred thousand rows.
  sqlite3_stmt* raw = st.raw();
  while (st.step()) {
    out.song.push_back(sqlite3_column_int64(raw, 0));
    out.person.push_back(sqlite3_column_int64(raw, 1));
    if (with_source) out.from_tag.push_back(sqlite3_column_int64(raw, 2) != 0 ? 1 : 0);
  }
  return out;
}

LinkRows read_artist_links(db::Connection& conn) {
  return read_link_rows(conn, "SELECT count(*) FROM song_artists", "SELECT song_id, artist_id FROM song_artists",
                        false);
}

LinkRows read_composer_links(db::Connection& conn) {
  return read_link_rows(conn, "SELECT count(*) FROM song_composers",
                        "SELECT song_id, composer_id, source = 'tag' FROM song_composers", true);
}

SongFacts read_song_facts(db::Connection& conn) {
  SongFacts f;
  const size_t n = row_count(conn, "SELECT count(*) FROM songs");
  f.ids.reserve(n);
  f.duration.reserve(n);
  f.missing.reserve(n);
  f.album_id.reserve(n);
  // From the index that holds these columns (songs_album_totals, made in
  // lib/database.cpp) instead of from every wide song row. The slots come in
  // its order, by presence and album: no answer depends on it (ties are broken
  // by id), and putting them in id order would cost more than it saves.
  auto st = conn.prepare("SELECT id, duration, missing, album_id FROM songs INDEXED BY songs_album_totals");
  sqlite3_stmt* raw = st.raw();
  while (st.step()) {
    // Straight from the statement as the links are: the id, the duration and
    // the missing mark are NOT NULL; only the album may be NULL.
    f.ids.push_back(sqlite3_column_int64(raw, 0));
    f.duration.push_back(sqlite3_column_double(raw, 1));
    f.missing.push_back(sqlite3_column_int64(raw, 2) != 0 ? 1 : 0);
    f.album_id.push_back(sqlite3_column_type(raw, 3) == SQLITE_NULL ? -1 : sqlite3_column_int64(raw, 3));
  }
  f.slot_of.build_positions(f.ids);
  return f;
}

AlbumFacts read_album_facts(db::Connection& conn) {
  AlbumFacts f;
  {
    std::vector<std::pair<int64_t, int32_t>> slots;
    auto st = conn.prepare("SELECT id, name, artwork_path FROM albums");
    while (st.step()) {
      slots.emplace_back(st.get_i64(0), static_cast<int32_t>(f.albums.size()));
      f.albums.push_back({st.get_i64(0), st.get_text(1), st.opt_text(2), -1});
    }
    f.slot_of.build(slots);
  }
  std::vector<int32_t> with_cover;
  for (size_t i = 0; i < f.albums.size(); ++i)
    if (f.albums[i].artwork) with_cover.push_back(static_cast<int32_t>(i));
  std::sort(with_cover.begin(), with_cover.end(), [&](int32_t a, int32_t b) {
    return *f.albums[static_cast<size_t>(a)].artwork < *f.albums[static_cast<size_t>(b)].artwork;
  });
  int32_t rank = -1;
  const std::string* previous = nullptr;
  for (int32_t a : with_cover) {
    const std::string& path = *f.albums[static_cast<size_t>(a)].artwork;
    if (!previous || path != *previous) ++rank;
    f.albums[static_cast<size_t>(a)].artwork_rank = rank;
    previous = &path;
  }
  return f;
}

// The links of `rows` by song slot of `v`; links of songs without a row are
// left out.
SongLinks links_by_slot(const LibraryView& v, const LinkRows& rows) {
  const bool with_source = !rows.from_tag.empty();
  SongLinks out;
  out.start.assign(v.size() + 1, 0);
  for (int64_t song : rows.song) {
    const int32_t slot = v.slot(song);
    if (slot >= 0) ++out.start[static_cast<size_t>(slot) + 1];
  }
  std::partial_sum(out.start.begin(), out.start.end(), out.start.begin());
  // Placed by slot after counting each song's links: no sort, and the read
  // order kept within a song. Each placement moves its slot's start on by one,
  // so that start[i] ends where slot i + 1 begins; moved back after.
  out.person.resize(out.start.back());
  if (with_source) out.from_tag.resize(out.start.back());
  for (size_t k = 0; k < rows.song.size(); ++k) {
    const int32_t slot = v.slot(rows.song[k]);
    if (slot < 0) continue;
    const uint32_t at = out.start[static_cast<size_t>(slot)]++;
    out.person[at] = rows.person[k];
    if (with_source) out.from_tag[at] = rows.from_tag[k];
  }
  if (!out.person.empty()) {
    const auto [lo, hi] = std::minmax_element(out.person.begin(), out.person.end());
    out.min_person = *lo;
    out.max_person = *hi;
  }
  std::copy_backward(out.start.begin(), out.start.end() - 1, out.start.end());
  out.start[0] = 0;
  return out;
}

// A part of the view: from `cache` while the one count it reads is unchanged.
template <class T>
std::shared_ptr<const T> part(db::Connection& conn, ReadCache* cache, const char* key, T (*read)(db::Connection&),
                              Aspect reads) {
  if (!cache) return std::make_shared<const T>(read(conn));
  return cached_read<T>(
      *cache, conn, key, read, [](const T& value) { return value.bytes(); }, Reads::only(reads));
}

}  // namespace

size_t SongFacts::bytes() const { return ids.size() * (sizeof(int64_t) * 2 + sizeof(double) + 1 + 16); }

size_t AlbumFacts::bytes() const {
  size_t n = 0;
  for (const AlbumEntry& a : albums) n += sizeof(AlbumEntry) + 8 + a.name.size() + (a.artwork ? a.artwork->size() : 0);
  return n;
}

size_t LinkRows::bytes() const { return song.size() * sizeof(int64_t) * 2 + from_tag.size(); }

// With the parts it shares: it keeps them alive while kept itself.
size_t LibraryView::bytes() const {
  size_t n = album.size() * sizeof(int32_t) + songs->bytes() + album_facts->bytes();
  for (const SongLinks* l : {&artists, &composers})
    n += l->start.size() * sizeof(uint32_t) + l->person.size() * sizeof(int64_t) + l->from_tag.size();
  return n;
}

LibraryView read_library_view(db::Connection& conn, ReadCache* cache) {
  LibraryView v;
  v.songs = part(conn, cache, kSongFactsKey, read_song_facts, Aspect::song_facts);
  v.album_facts = part(conn, cache, kAlbumFactsKey, read_album_facts, Aspect::album_facts);
  v.album.assign(v.size(), -1);
  for (size_t i = 0; i < v.size(); ++i) {
    const int64_t id = v.songs->album_id[i];
    const int32_t* a = id < 0 ? nullptr : v.album_facts->slot_of.find(id);
    if (a) v.album[i] = *a;
  }
  v.artists = links_by_slot(v, *part(conn, cache, kArtistLinksKey, read_artist_links, Aspect::song_links));
  v.composers = links_by_slot(v, *part(conn, cache, kComposerLinksKey, read_composer_links, Aspect::song_links));
  return v;
}

namespace {

size_t view_bytes(const LibraryView& v) { return v.bytes(); }

}  // namespace

std::shared_ptr<const LibraryView> library_view(db::Connection& conn, ReadCache* cache) {
  if (!cache) return std::make_shared<const LibraryView>(read_library_view(conn));
  return cached_read<LibraryView>(
      *cache, conn, kLibraryViewKey, [cache](db::Connection& c) { return read_library_view(c, cache); }, view_bytes,
      Reads::song_facts_only());
}

void keep_library_view_ahead(AppState& app, db::Connection& side) {
  ReadCache* cache = &app.read_cache;
  compute_ahead<LibraryView>(
      *cache, side, kLibraryViewKey, [cache](db::Connection& c) { return read_library_view(c, cache); }, view_bytes,
      Reads::song_facts_only());
}

void warm_library_view(AppState& state) {
  library::warm_on_side(state, "listening statistics", keep_library_view_ahead);
}

}  // namespace orvanta::stats
