#include "library/browse_queries.hpp"

#include <string>

#include "lib/app_error.hpp"
#include "library/link_totals.hpp"

namespace orvanta::library {

namespace {

// The links of one artist only (?1): the same rows as the full link union
// restricted to that artist, without building the union for every artist.
const char* const kOneArtistLinks =
    "WITH links AS (\n"
    "        SELECT artist_id, song_id FROM song_artists WHERE artist_id = ?1\n"
    "        UNION SELECT al.artist_id, s.id FROM songs s JOIN albums al ON al.id = s.album_id\n"
    "        WHERE al.artist_id = ?1)";

// The albums of one artist (?1): those it is album artist of and those of its
// credited songs (albums without a present song left out), album artist's own
// first, then newest first and by name.
const char* const kArtistAlbumIds =
    "SELECT id FROM albums WHERE artist_id = ?1 UNION\n"
    "             SELECT s2.album_id FROM songs s2 JOIN song_artists sa ON sa.song_id = s2.id\n"
    "             WHERE sa.artist_id = ?1";
// `IS` rather than `=`: an album without album artist would otherwise sort as
// NULL, after the albums of other album artists.
const char* const kArtistAlbumOrder = "ORDER BY (al.artist_id IS ?1) DESC, al.year DESC, al.name COLLATE NOCASE";

// The songs credited to one composer (?1).
std::string composer_song_ids(bool fallback) {
  std::string selection = "SELECT song_id FROM song_composers WHERE composer_id = ?1";
  if (!fallback) selection += " AND source = 'tag'";
  return selection;
}

}  // namespace

std::optional<ArtistSummary> artist_summary(db::Connection& conn, int64_t id) {
  if (auto kept = kept_artist_summaries(conn, std::vector<int64_t>{id}))
    return kept->empty() ? std::nullopt : std::optional<ArtistSummary>(std::move(kept->front()));
  std::string sql = kOneArtistLinks;
  sql.append(" ").append(ARTIST_SELECT_SQL).append(" WHERE ar.id = ?1 GROUP BY ar.id");
  auto st = conn.prepare(sql);
  st.bind_values(id);
  if (!st.step()) return std::nullopt;
  return map_artist_row(st);
}

// Each album's count and length read from the index of present songs by album
// (one range per album) instead of from every song row of every album; ties in
// album id order, as the grouped query gives them. Through the plain grouped
// query where that index is not there.
std::vector<Album> artist_albums(db::Connection& conn, int64_t id) {
  std::string sql =
      "SELECT al.id, al.name, COALESCE(al.display_artist, 'Unknown Artist'), al.artist_id, al.year,\n"
      "    al.artwork_path, t.songs, t.duration FROM (\n"
      "        SELECT album_id, COUNT(*) AS songs, SUM(duration) AS duration\n"
      "        FROM songs INDEXED BY songs_album_totals WHERE missing = 0 AND album_id IN (";
  sql.append(kArtistAlbumIds).append(")\n        GROUP BY album_id) t JOIN albums al ON al.id = t.album_id\n    ");
  sql.append(kArtistAlbumOrder).append(", al.id");
  std::optional<db::Statement> st;
  try {
    st.emplace(conn.prepare(sql));
  } catch (const AppError&) {
    std::string clause = "WHERE al.id IN (";
    clause.append(kArtistAlbumIds).append(")\n         GROUP BY al.id ").append(kArtistAlbumOrder);
    return query_albums(conn, clause, {id});
  }
  st->bind_values(id);
  std::vector<Album> albums;
  while (st->step()) albums.push_back(map_album_row(*st));
  return albums;
}

// Credited songs and the songs of its albums, gathered through the indexes.
std::vector<Song> artist_songs(db::Connection& conn, int64_t id) {
  return query_songs(conn,
                     "WHERE +s.missing = 0 AND s.id IN (SELECT song_id FROM song_artists WHERE artist_id = ?1\n"
                     "             UNION SELECT s3.id FROM songs s3 JOIN albums a3 ON a3.id = s3.album_id\n"
                     "             WHERE a3.artist_id = ?1)\n"
                     "         ORDER BY s.play_count DESC, al.year DESC, s.title COLLATE NOCASE",
                     {id});
}

std::optional<Album> album_by_id(db::Connection& conn, int64_t id) {
  std::vector<Album> found = query_albums(conn, "WHERE al.id = ?1 GROUP BY al.id", {id});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<Song> album_songs(db::Connection& conn, int64_t id) {
  return query_songs(
      conn,
      "WHERE s.album_id = ?1 AND +s.missing = 0\n"
      "         ORDER BY COALESCE(s.disc_number, 1), COALESCE(s.track_number, 9999), s.title COLLATE NOCASE",
      {id});
}

std::optional<ArtistSummary> composer_by_id(db::Connection& conn, bool fallback, int64_t id) {
  std::vector<ArtistSummary> found = query_composers(conn, fallback, "WHERE c.id = ?1 GROUP BY c.id", {id});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<Album> composer_albums(db::Connection& conn, bool fallback, int64_t id) {
  return query_albums(conn,
                      "WHERE s.id IN (" + composer_song_ids(fallback) +
                          ") GROUP BY al.id ORDER BY al.year DESC, al.name COLLATE NOCASE",
                      {id});
}

std::vector<Song> composer_songs(db::Connection& conn, bool fallback, int64_t id) {
  return query_songs(conn,
                     "WHERE +s.missing = 0 AND s.id IN (" + composer_song_ids(fallback) +
                         ") ORDER BY s.play_count DESC, al.year DESC, s.title COLLATE NOCASE",
                     {id});
}

}  // namespace orvanta::library
