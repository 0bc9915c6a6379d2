// search_library: songs by full text, albums, artists and playlists by name.
#include <sqlite3.h>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "library/library_commands.hpp"
#include "library/playlists.hpp"
#include "library/records.hpp"
#include "library/search_text.hpp"
#include "library/upsert.hpp"

namespace orvanta::library {

namespace {

struct Results {
  std::vector<Album> albums;
  std::vector<Song> songs;
  std::vector<ArtistSummary> artists;
  std::vector<Playlist> playlists;
};

std::vector<Song> search_songs(db::Connection& conn, const std::string& query) {
  try {
    return query_songs(conn,
                       "JOIN (SELECT rowid AS rid, rank FROM songs_fts WHERE songs_fts MATCH ?1) f ON f.rid = s.id\n"
                       "         WHERE +s.missing = 0 ORDER BY f.rank, s.play_count DESC LIMIT 50",
                       {fts_match_query(query)});
  } catch (const AppError&) {
    // Only a query the full-text engine refuses falls back to the substring
    // search; a busy, locked or damaged database is reported as it is.
    if (sqlite3_errcode(conn.raw()) != SQLITE_ERROR) throw;
  }
  return query_songs(conn,
                     "WHERE s.missing = 0 AND (s.title LIKE ?1 OR s.artist LIKE ?1 OR al.name LIKE ?1)\n"
                     "             ORDER BY s.play_count DESC LIMIT 50",
                     {like_pattern(query)});
}

Results search(db::Connection& conn, const std::string& query) {
  Results r;
  std::string pattern = like_pattern(query);
  r.songs = search_songs(conn, query);
  r.albums = query_albums(conn,
                          "WHERE al.name LIKE ?1 OR al.display_artist LIKE ?1\n"
                          "         GROUP BY al.id ORDER BY (al.name LIKE ?1) DESC, al.name COLLATE NOCASE LIMIT 24",
                          {pattern});
  std::vector<int64_t> album_ids;
  for (size_t i = 0; i < r.albums.size() && i < 5; ++i) album_ids.push_back(r.albums[i].id);
  r.artists = query_artists(conn,
                            "WHERE ar.name LIKE ?1 OR ar.id IN (\n"
                            "             SELECT artist_id FROM albums WHERE id IN (SELECT value FROM json_each(?2)))\n"
                            "         GROUP BY ar.id ORDER BY (ar.name LIKE ?1) DESC, COUNT(DISTINCT s.id) DESC LIMIT 12",
                            {pattern, db::json_id_array(album_ids)});
  std::vector<int64_t> song_ids;
  for (const Song& s : r.songs) song_ids.push_back(s.id);
  std::vector<int64_t> playlist_ids;
  {
    auto st = conn.prepare(
        "SELECT id FROM playlists WHERE name LIKE ?1 OR id IN (\n"
        "             SELECT playlist_id FROM playlist_songs WHERE song_id IN (SELECT value FROM json_each(?2)))\n"
        "         ORDER BY (name LIKE ?1) DESC, name COLLATE NOCASE LIMIT 12");
    st.bind_values(pattern, db::json_id_array(song_ids));
    while (st.step()) playlist_ids.push_back(st.get_i64(0));
  }
  for (int64_t id : playlist_ids) {
    try {
      r.playlists.push_back(load_playlist(conn, id));
    } catch (const AppError&) {
      // A playlist that cannot be loaded is left out.
    }
  }
  return r;
}

}  // namespace

void register_search_commands(commands::Registry& r) {
  r.add("search_library", [](commands::Call& c) -> Json {
    std::string query = trim_unicode(commands::arg_string(c, "query"));
    Results found;
    if (!query.empty()) {
      auto conn = c.app().db.lock();
      found = search(*conn, query);
    }
    Json j = Json::object();
    j["albums"] = Json::array();
    for (const auto& a : found.albums) j["albums"].push_back(album_json(a));
    j["songs"] = songs_json(found.songs);
    j["artists"] = Json::array();
    for (const auto& a : found.artists) j["artists"].push_back(artist_summary_json(a));
    j["playlists"] = Json::array();
    for (const auto& p : found.playlists) j["playlists"].push_back(playlist_json(p));
    return j;
  });
}

}  // namespace orvanta::library
