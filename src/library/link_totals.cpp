/*
 * Builds artist and composer summaries: songs, distinct albums and a cover. When
 * group_totals_ready holds, they are added up from the tables of totals per owner and album.
 * Otherwise a short list of artists goes through one SQL query, and the rest is counted in memory:
 * load_shape reads songs and albums, the caller gathers sorted (owner, song) links, totals folds
 * them and summaries adds the names. Both the kept and the in-memory way leave out owners without
 * a countable song and take the greatest artwork path among the albums as the cover.
 */
#include "library/link_totals.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "lib/group_totals.hpp"
#include "library/id_map.hpp"

namespace orvanta::library {

namespace {

struct AlbumInfo {
  std::optional<int64_t> artist_id;
  std::optional<std::string> artwork;
};

// What every summary needs to know of songs and albums.
struct LibraryShape {
  std::unordered_set<int64_t> missing;                  // ids of missing songs (few)
  std::vector<std::pair<int64_t, int64_t>> song_album;  // (album id, song id), by album
  IdMap<int64_t> album_of;                              // song id -> album id
  IdMap<AlbumInfo> albums;

  // The empty test spares a hash lookup per link when no song is missing.
  bool present(int64_t song) const { return missing.empty() || !missing.count(song); }
};

LibraryShape load_shape(db::Connection& conn) {
  LibraryShape shape;
  {
    // Two ranges instead of "not equal" let SQLite use an index on the column.
    auto st = conn.prepare("SELECT id FROM songs WHERE missing > 0 OR missing < 0");
    while (st.step()) shape.missing.insert(st.get_i64(0));
  }
  // The same pairs turned round, since album_of is looked up by song.
  std::vector<std::pair<int64_t, int64_t>> by_song;
  {
    // Served by the covering index on album_id.
    auto st = conn.prepare("SELECT album_id, id FROM songs WHERE album_id IS NOT NULL ORDER BY album_id");
    while (st.step()) {
      shape.song_album.emplace_back(st.get_i64(0), st.get_i64(1));
      by_song.emplace_back(shape.song_album.back().second, shape.song_album.back().first);
    }
  }
  shape.album_of.build(by_song);
  {
    // Albums without artwork are loaded too, because their artist is still needed to credit their
    // songs.
    std::vector<std::pair<int64_t, AlbumInfo>> rows;
    auto st = conn.prepare("SELECT id, artist_id, artwork_path FROM albums");
    while (st.step()) rows.emplace_back(st.get_i64(0), AlbumInfo{st.opt_i64(1), st.opt_text(2)});
    shape.albums.build(rows);
  }
  return shape;
}

struct Totals {
  int64_t songs = 0;
  // Holds one entry per song until totals sorts it and drops the repeats; only then is its size
  // the album count.
  std::vector<int64_t> albums;
  std::optional<std::string> artwork;
};

// `links` holds distinct (owner, song) pairs sorted by owner.
std::unordered_map<int64_t, Totals> totals(const LibraryShape& shape,
                                           const std::vector<std::pair<int64_t, int64_t>>& links) {
  std::unordered_map<int64_t, Totals> out;
  // Saves a map lookup for each further link of the same owner. The pointer survives later
  // insertions, as an unordered_map never moves its elements.
  Totals* current = nullptr;
  int64_t owner = 0;
  for (auto [who, song] : links) {
    // Tested before the owner's entry is made, so an owner with only missing songs gets none.
    if (!shape.present(song)) continue;
    if (!current || who != owner) {
      current = &out[who];
      owner = who;
    }
    current->songs += 1;
    const int64_t* album = shape.album_of.find(song);
    // A song without an album still counts as a song, but adds no album and no cover.
    if (!album) continue;
    current->albums.push_back(*album);
    const AlbumInfo* info = shape.albums.find(*album);
    // The greatest text wins, which makes the cover independent of the order of the links.
    if (info && info->artwork && (!current->artwork || *info->artwork > *current->artwork))
      current->artwork = info->artwork;
  }
  // Songs on albums 7, 3 and 7 leave 3 and 7 here, so the album count is 2.
  for (auto& [who, t] : out) {
    std::sort(t.albums.begin(), t.albums.end());
    t.albums.erase(std::unique(t.albums.begin(), t.albums.end()), t.albums.end());
  }
  return out;
}

// The order of the result comes from names_sql, as the map has none. Names without an entry in the
// map are skipped.
std::vector<ArtistSummary> summaries(db::Connection& conn, const char* names_sql,
                                     const std::unordered_map<int64_t, Totals>& found) {
  std::vector<ArtistSummary> out;
  auto st = conn.prepare(names_sql);
  while (st.step()) {
    int64_t id = st.get_i64(0);
    auto it = found.find(id);
    if (it == found.end()) continue;
    ArtistSummary s;
    s.id = id;
    s.name = st.get_text(1);
    s.song_count = it->second.songs;
    s.album_count = static_cast<int64_t>(it->second.albums.size());
    s.artwork_path = it->second.artwork;
    out.push_back(std::move(s));
  }
  return out;
}

// The totals kept per owner and album, read in owner order: `cells_sql` gives
// (owner, album id or '' for no album, songs), `names_sql` (id, name) in id
// order; both take the ids they are limited to (a JSON array) when given. An
// album's artwork is looked up here: joining the albums to every row would cost
// more than the rows themselves.
std::vector<ArtistSummary> kept_summaries(db::Connection& conn, const std::string& cells_sql,
                                          const std::string& names_sql, const std::string& only_ids) {
  IdMap<std::string> artwork;
  {
    std::vector<std::pair<int64_t, std::string>> rows;
    auto st = conn.prepare("SELECT id, artwork_path FROM albums WHERE artwork_path IS NOT NULL");
    while (st.step()) rows.emplace_back(st.get_i64(0), st.get_text(1));
    artwork.build(rows);
  }
  struct Kept {
    int64_t owner = 0;
    int64_t songs = 0;
    int64_t albums = 0;
    // Points into the artwork map above, which must stay unchanged and alive until the summaries
    // have copied the text.
    const std::string* artwork = nullptr;
  };
  std::vector<Kept> kept;
  {
    auto st = conn.prepare(cells_sql);
    if (!only_ids.empty()) st.bind_values(only_ids);
    while (st.step()) {
      int64_t songs = st.get_i64(2);
      // A cell without songs must add neither an album nor an owner. With cells (owner 5, album
      // 10, 3 songs), (5, no album, 2) and (5, album 12, 0), owner 5 ends with 5 songs and 1
      // album.
      if (songs <= 0) continue;
      int64_t owner = st.get_i64(0);
      // Relies on the cells coming in owner order: an owner whose rows were split would get two
      // entries.
      if (kept.empty() || kept.back().owner != owner) kept.push_back(Kept{owner});
      Kept& k = kept.back();
      k.songs += songs;
      if (sqlite3_column_type(st.raw(), 1) == SQLITE_TEXT) continue;  // songs without album
      // Each cell is a different album of this owner, so counting cells is enough and no set is
      // needed.
      k.albums += 1;
      const std::string* art = artwork.find(st.get_i64(1));
      if (art && (!k.artwork || *art > *k.artwork)) k.artwork = art;
    }
  }
  std::vector<ArtistSummary> out;
  auto st = conn.prepare(names_sql);
  if (!only_ids.empty()) st.bind_values(only_ids);
  auto next = kept.begin();
  // Merges two lists that both ascend by id, so each is walked once. With totals for 2 and 5 and
  // names 2, 3 and 5, name 3 finds 5 waiting and is skipped. Totals whose id has no name are
  // passed over by the inner loop.
  while (next != kept.end() && st.step()) {
    int64_t id = st.get_i64(0);
    while (next != kept.end() && next->owner < id) ++next;
    if (next == kept.end() || next->owner != id) continue;
    ArtistSummary a;
    a.id = id;
    a.name = st.get_text(1);
    a.song_count = next->songs;
    a.album_count = next->albums;
    if (next->artwork) a.artwork_path = *next->artwork;
    out.push_back(std::move(a));
  }
  return out;
}

// Counts from the link rows, limited to `only` when given. The whole library's shape is loaded
// either way, so the cost hardly falls with a short list.
std::vector<ArtistSummary> counted_artist_summaries(db::Connection& conn,
                                                    const std::optional<std::vector<int64_t>>& only) {
  LibraryShape shape = load_shape(conn);
  std::unordered_set<int64_t> wanted;
  if (only) wanted.insert(only->begin(), only->end());
  auto keep = [&](int64_t artist) { return !only || wanted.count(artist); };

  std::vector<std::pair<int64_t, int64_t>> links;
  {
    auto st = conn.prepare("SELECT artist_id, song_id FROM song_artists");
    while (st.step()) {
      int64_t artist = st.get_i64(0);
      if (keep(artist)) links.emplace_back(artist, st.get_i64(1));
    }
  }
  // An album's artist is credited with all songs of the album, also those that don't name the
  // artist themselves.
  for (auto [album, song] : shape.song_album) {
    const AlbumInfo* info = shape.albums.find(album);
    if (info && info->artist_id && keep(*info->artist_id)) links.emplace_back(*info->artist_id, song);
  }
  // An artist named on song 9 who also owns its album yields the same pair twice, and the song
  // must count once. Sorting also puts each artist's links side by side, as totals requires.
  std::sort(links.begin(), links.end());
  links.erase(std::unique(links.begin(), links.end()), links.end());
  return summaries(conn, "SELECT id, name FROM artists ORDER BY id", totals(shape, links));
}

}  // namespace

// No value means the kept totals can't be used and the caller must count another way; an empty
// list is a real answer.
std::optional<std::vector<ArtistSummary>> kept_artist_summaries(db::Connection& conn,
                                                                const std::optional<std::vector<int64_t>>& only) {
  if (!group_totals_ready(conn)) return std::nullopt;
  const char* only_clause = only ? " WHERE artist_id IN (SELECT value FROM json_each(?1))" : "";
  // Both statements take the same id array as ?1. Without `only` neither has a parameter, and the
  // empty text tells kept_summaries not to bind one.
  return kept_summaries(
      conn,
      std::string("SELECT artist_id, album_id, songs FROM artist_album_totals") + only_clause + " ORDER BY artist_id",
      std::string("SELECT id, name FROM artists") + (only ? " WHERE id IN (SELECT value FROM json_each(?1))" : "") +
          " ORDER BY id",
      only ? db::json_id_array(*only) : std::string());
}

// Adds up each artist's cells over all albums. Artists without songs do not appear, and no value
// again means that the totals are not ready.
std::optional<std::vector<std::pair<int64_t, int64_t>>> kept_artist_song_counts(db::Connection& conn) {
  if (!group_totals_ready(conn)) return std::nullopt;
  std::vector<std::pair<int64_t, int64_t>> counts;
  auto st = conn.prepare("SELECT artist_id, songs FROM artist_album_totals ORDER BY artist_id");
  while (st.step()) {
    int64_t songs = st.get_i64(1);
    if (songs <= 0) continue;
    int64_t artist = st.get_i64(0);
    if (counts.empty() || counts.back().first != artist) counts.emplace_back(artist, 0);
    counts.back().second += songs;
  }
  return counts;
}

// Tries the kept totals first, whatever the number of artists, and counts links only when they are
// not ready.
std::vector<ArtistSummary> artist_summaries(db::Connection& conn, const std::optional<std::vector<int64_t>>& only) {
  if (auto kept = kept_artist_summaries(conn, only)) return std::move(*kept);
  // A few artists are counted faster by the link query restricted to them.
  if (only && only->size() <= 100) return query_artists_among(conn, *only);
  return counted_artist_summaries(conn, only);
}

std::vector<ArtistSummary> query_artists_among(db::Connection& conn, const std::vector<int64_t>& artist_ids) {
  // UNION, unlike UNION ALL, drops the pair that repeats when an artist is both on the song and on
  // its album. The ids travel as one JSON array, so the statement has one parameter for any number
  // of artists.
  auto st = conn.prepare(
      std::string("WITH wanted(id) AS (SELECT value FROM json_each(?1)),\n"
                  "    links AS (\n"
                  "        SELECT artist_id, song_id FROM song_artists WHERE artist_id IN wanted\n"
                  "        UNION SELECT al.artist_id, s.id FROM songs s JOIN albums al ON al.id = s.album_id\n"
                  "        WHERE al.artist_id IN wanted) ") +
      ARTIST_SELECT_SQL + " GROUP BY ar.id ORDER BY ar.id");
  st.bind_values(db::json_id_array(artist_ids));
  std::vector<ArtistSummary> out;
  while (st.step()) out.push_back(map_artist_row(st));
  return out;
}

// The fallback flag must select the same links in both ways: the songs or tagged column of the
// kept totals, or the link rows with or without the source filter.
std::vector<ArtistSummary> composer_summaries(db::Connection& conn, bool fallback) {
  if (group_totals_ready(conn)) {
    // Without the fallback only the composer tag's links count.
    return kept_summaries(conn,
                          std::string("SELECT composer_id, album_id, ") + (fallback ? "songs" : "tagged") +
                              " FROM composer_album_totals ORDER BY composer_id",
                          "SELECT id, name FROM composers ORDER BY id", std::string());
  }
  LibraryShape shape = load_shape(conn);
  std::vector<std::pair<int64_t, int64_t>> links;
  {
    auto st = conn.prepare(fallback ? "SELECT composer_id, song_id FROM song_composers"
                                    : "SELECT composer_id, song_id FROM song_composers WHERE source = 'tag'");
    while (st.step()) links.emplace_back(st.get_i64(0), st.get_i64(1));
  }
  // Puts each composer's links side by side for totals.
  std::sort(links.begin(), links.end());
  return summaries(conn, "SELECT id, name FROM composers ORDER BY id", totals(shape, links));
}

}  // namespace orvanta::library
