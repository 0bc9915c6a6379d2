// search_library: songs by full text, albums, artists and playlists by name.
#include "library/search.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/read_cache.hpp"
#include "lib/text.hpp"
#include "library/library_commands.hpp"
#include "library/link_totals.hpp"
#include "library/playlists.hpp"
#include "library/records.hpp"
#include "library/search_text.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

// The full-text matches of a query that nearly every row has, in id order; or
// none when the query has few enough matches to be ranked by relevance.
struct BroadMatches {
  bool broad = false;
  std::vector<int64_t> ids;
};

// One pass over the index's matches: a short prefix has nearly every row, and
// counting them first and reading them again would walk them twice.
BroadMatches broad_matches(db::Connection& conn, const std::string& match, int64_t ranked_match_limit) {
  BroadMatches m;
  auto st = conn.prepare("SELECT rowid FROM songs_fts WHERE songs_fts MATCH ?1");
  st.bind_values(match);
  while (st.step()) m.ids.push_back(st.get_i64(0));
  m.broad = static_cast<int64_t>(m.ids.size()) > ranked_match_limit;
  if (!m.broad) {
    m.ids = {};
    return m;
  }
  std::sort(m.ids.begin(), m.ids.end());
  return m;
}

// The 50 most played present songs among the full-text matches (ties by id). The
// songs are walked once in id order beside the matches: cheaper than a lookup
// per match when nearly every row matches.
// The same along the index of present songs by play count, most played first
// and ties by id: the walk stops at the 50th match, which for a query that
// nearly every row matches comes after few rows. Nothing when the index is not
// there.
std::optional<std::vector<int64_t>> walked_most_played(db::Connection& conn, const std::vector<int64_t>& matched) {
  std::optional<db::Statement> st;
  try {
    st.emplace(conn.prepare(
        "SELECT id FROM songs INDEXED BY songs_play_order WHERE missing = 0 ORDER BY play_count DESC, id"));
  } catch (const AppError&) {
    return std::nullopt;
  }
  std::vector<int64_t> ids;
  while (ids.size() < 50 && st->step()) {
    int64_t id = st->get_i64(0);
    if (std::binary_search(matched.begin(), matched.end(), id)) ids.push_back(id);
  }
  return ids;
}

std::vector<Song> most_played_matches(db::Connection& conn, const std::vector<int64_t>& matched) {
  if (auto ids = walked_most_played(conn, matched)) return songs_by_ids(conn, *ids);
  using Entry = std::pair<int64_t, int64_t>;  // (play count, id)
  // A heap whose top is the worst entry kept so far.
  auto better = [](const Entry& a, const Entry& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::vector<Entry> best;
  auto next = matched.begin();
  auto st = conn.prepare("SELECT id, play_count FROM songs WHERE +missing = 0 ORDER BY id");
  while (st.step()) {
    int64_t id = st.get_i64(0);
    while (next != matched.end() && *next < id) ++next;
    if (next == matched.end()) break;
    if (*next != id) continue;
    Entry e{st.get_i64(1), id};
    if (best.size() < 50) {
      best.push_back(e);
      std::push_heap(best.begin(), best.end(), better);
    } else if (better(e, best.front())) {
      std::pop_heap(best.begin(), best.end(), better);
      best.back() = e;
      std::push_heap(best.begin(), best.end(), better);
    }
  }
  std::sort(best.begin(), best.end(), better);
  std::vector<int64_t> ids;
  for (auto& e : best) ids.push_back(e.second);
  return songs_by_ids(conn, ids);
}

}  // namespace

std::vector<Song> search_songs(db::Connection& conn, const std::string& query, int64_t ranked_match_limit,
                               ReadCache* matches_cache) {
  std::string match = fts_match_query(query);
  try {
    // The matches themselves move with the library only, not with plays.
    auto compute = [&](db::Connection& cn) { return broad_matches(cn, match, ranked_match_limit); };
    auto bytes = [](const BroadMatches& m) { return sizeof(BroadMatches) + m.ids.capacity() * sizeof(int64_t); };
    std::shared_ptr<const BroadMatches> broad =
        matches_cache ? cached_read<BroadMatches>(*matches_cache, conn,
                                                  "matches:" + std::to_string(ranked_match_limit) + ":" + match,
                                                  compute, bytes, Reads::library_only())
                      : std::make_shared<const BroadMatches>(compute(conn));
    if (broad->broad) return most_played_matches(conn, broad->ids);
    return query_songs(conn,
                       "JOIN (SELECT rowid AS rid, rank FROM songs_fts WHERE songs_fts MATCH ?1) f ON f.rid = s.id\n"
                       "         WHERE +s.missing = 0 ORDER BY f.rank, s.play_count DESC LIMIT 50",
                       {match});
  } catch (const AppError&) {
    // Only a query the full-text engine refuses falls back to the substring
    // search; a busy, locked or damaged database is reported as it is.
    if (sqlite3_errcode(conn.raw()) != SQLITE_ERROR) throw;
  }
  return query_songs(conn,
                     "WHERE +s.missing = 0 AND (s.title LIKE ?1 OR s.artist LIKE ?1 OR al.name LIKE ?1)\n"
                     "             ORDER BY s.play_count DESC LIMIT 50",
                     {like_pattern(query)});
}

namespace {

// Artists whose name matches, or album artists of the first albums found: name
// matches first, then by number of present songs. The candidates are picked
// first and only their links are counted.
std::vector<ArtistSummary> search_artists(db::Connection& conn, const std::string& pattern,
                                          const std::vector<int64_t>& album_ids) {
  std::vector<int64_t> candidates;
  std::unordered_map<int64_t, bool> name_match;
  {
    auto st = conn.prepare(
        "SELECT id, name LIKE ?1 FROM artists WHERE name LIKE ?1 OR id IN (\n"
        "             SELECT artist_id FROM albums WHERE id IN (SELECT value FROM json_each(?2)))");
    st.bind_values(pattern, db::json_id_array(album_ids));
    while (st.step()) {
      candidates.push_back(st.get_i64(0));
      name_match[candidates.back()] = st.get_i64(1) != 0;
    }
  }
  if (candidates.empty()) return {};
  auto before = [&](int64_t a, int64_t songs_a, int64_t b, int64_t songs_b) {
    bool ma = name_match[a], mb = name_match[b];
    if (ma != mb) return ma;
    if (songs_a != songs_b) return songs_a > songs_b;
    return a < b;
  };
  if (candidates.size() > 12) {
    // Many candidates (a short query matches most names): the first 12 are
    // chosen by their song counts alone, and only those are summarised.
    if (auto counts = kept_artist_song_counts(conn)) {
      std::vector<std::pair<int64_t, int64_t>> ranked;  // (artist id, songs)
      for (int64_t id : candidates) {
        auto it = std::lower_bound(counts->begin(), counts->end(), std::make_pair(id, int64_t{0}),
                                   [](const auto& x, const auto& y) { return x.first < y.first; });
        if (it != counts->end() && it->first == id) ranked.push_back(*it);
      }
      size_t keep = std::min<size_t>(12, ranked.size());
      std::partial_sort(ranked.begin(), ranked.begin() + static_cast<ptrdiff_t>(keep), ranked.end(),
                        [&](const auto& x, const auto& y) { return before(x.first, x.second, y.first, y.second); });
      candidates.clear();
      for (size_t i = 0; i < keep; ++i) candidates.push_back(ranked[i].first);
    }
  }
  std::vector<ArtistSummary> found = artist_summaries(conn, candidates);
  std::sort(found.begin(), found.end(), [&](const ArtistSummary& a, const ArtistSummary& b) {
    return before(a.id, a.song_count, b.id, b.song_count);
  });
  if (found.size() > 12) found.resize(12);
  return found;
}

// Albums whose name or display artist matches: name matches first, then by name.
// The 24 ids are chosen first (an album counts when it has a present song: one
// probe of the index of present songs by album), so only those albums' songs
// are totalled.
std::vector<Album> search_albums(db::Connection& conn, const std::string& pattern) {
  std::vector<int64_t> ids;
  {
    auto st = conn.prepare(
        "SELECT al.id FROM albums al WHERE (al.name LIKE ?1 OR al.display_artist LIKE ?1)\n"
        "         AND EXISTS (SELECT 1 FROM songs s WHERE s.missing = 0 AND s.album_id = al.id)\n"
        "         ORDER BY (al.name LIKE ?1) DESC, al.name COLLATE NOCASE, al.id LIMIT 24");
    st.bind_values(pattern);
    while (st.step()) ids.push_back(st.get_i64(0));
  }
  return query_albums(conn,
                      "WHERE al.id IN (SELECT value FROM json_each(?2))\n"
                      "         GROUP BY al.id ORDER BY (al.name LIKE ?1) DESC, al.name COLLATE NOCASE, al.id",
                      {pattern, db::json_id_array(ids)});
}

// Albums and artists: kept in the read cache while the library is unchanged
// (typing back and forth asks for the same words again); plays and ratings do
// not move them. The songs are kept apart: they come most played first.
struct LibraryMatches {
  std::vector<Album> albums;
  std::vector<ArtistSummary> artists;
};

LibraryMatches library_matches(db::Connection& conn, const std::string& query) {
  LibraryMatches m;
  std::string pattern = like_pattern(query);
  m.albums = search_albums(conn, pattern);
  std::vector<int64_t> album_ids;
  for (size_t i = 0; i < m.albums.size() && i < 5; ++i) album_ids.push_back(m.albums[i].id);
  m.artists = search_artists(conn, pattern, album_ids);
  return m;
}

// Playlists by name, or holding one of the songs found. Asked every time: a
// smart playlist's count moves with the clock ("added in the last 30 days").
std::vector<Playlist> matching_playlists(db::Connection& conn, const std::string& query,
                                         const std::vector<Song>& songs) {
  std::vector<int64_t> song_ids;
  for (const Song& s : songs) song_ids.push_back(s.id);
  std::vector<int64_t> playlist_ids;
  {
    auto st = conn.prepare(
        "SELECT id FROM playlists WHERE name LIKE ?1 OR id IN (\n"
        "             SELECT playlist_id FROM playlist_songs WHERE song_id IN (SELECT value FROM json_each(?2)))\n"
        "         ORDER BY (name LIKE ?1) DESC, name COLLATE NOCASE LIMIT 12");
    st.bind_values(like_pattern(query), db::json_id_array(song_ids));
    while (st.step()) playlist_ids.push_back(st.get_i64(0));
  }
  std::vector<Playlist> found;
  for (int64_t id : playlist_ids) {
    try {
      found.push_back(load_playlist(conn, id));
    } catch (const AppError&) {
      // A playlist that cannot be loaded is left out.
    }
  }
  return found;
}

size_t matches_bytes(const LibraryMatches& m) {
  // About what a record holds with its texts.
  return sizeof(LibraryMatches) + (m.albums.size() + m.artists.size()) * 1024;
}

size_t songs_bytes(const std::vector<Song>& songs) { return sizeof(songs) + songs.size() * 1024; }

Json search_json(const LibraryMatches& found, const std::vector<Song>& songs, const std::vector<Playlist>& playlists) {
  Json j = json_object(4);
  j["albums"] = Json::array();
  for (const auto& a : found.albums) j["albums"].push_back(album_json(a));
  j["songs"] = songs_json(songs);
  j["artists"] = Json::array();
  for (const auto& a : found.artists) j["artists"].push_back(artist_summary_json(a));
  j["playlists"] = Json::array();
  for (const auto& p : playlists) j["playlists"].push_back(playlist_json(p));
  return j;
}

Json search_library_command(commands::Call& c) {
  std::string query(text::trim_white(commands::arg_string(c, "query")));
  std::shared_ptr<const LibraryMatches> found = std::make_shared<const LibraryMatches>();
  std::shared_ptr<const std::vector<Song>> songs = std::make_shared<const std::vector<Song>>();
  std::vector<Playlist> playlists;
  if (!query.empty()) {
    auto conn = c.app().db.lock();
    ReadCache& cache = c.app().read_cache;
    songs = cached_read<std::vector<Song>>(
        cache, *conn, "search:songs:" + query,
        [&](db::Connection& cn) { return search_songs(cn, query, 5000, &cache); }, songs_bytes);
    found = cached_read<LibraryMatches>(
        cache, *conn, "search:names:" + query, [&](db::Connection& cn) { return library_matches(cn, query); },
        matches_bytes, Reads::library_only());
    playlists = matching_playlists(*conn, query, *songs);
  }
  return search_json(*found, *songs, playlists);
}

}  // namespace

void register_search_commands(commands::Registry& r) { r.add("search_library", search_library_command); }

}  // namespace orvanta::library
