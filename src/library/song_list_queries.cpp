#include "library/song_list_queries.hpp"

namespace orvanta::library {

LibraryStats library_stats(db::Connection& conn) {
  int64_t songs = 0, missing = 0;
  double duration = 0;
  {
    auto st = conn.prepare(
        "SELECT COALESCE(SUM(missing = 0), 0), COALESCE(SUM(CASE WHEN missing = 0 THEN duration END), 0),\n"
        "         COALESCE(SUM(missing), 0) FROM songs");
    st.step();
    songs = st.get_i64(0);
    duration = st.get_f64(1);
    missing = st.get_i64(2);
  }
  int64_t albums = 0, artists = 0, playlists = 0;
  {
    // The albums with a present song, probed per album through the album index.
    auto st = conn.prepare(
        "SELECT COUNT(*) FROM albums al WHERE EXISTS (\n"
        "             SELECT 1 FROM songs s WHERE s.album_id = al.id AND +s.missing = 0)");
    st.step();
    albums = st.get_i64(0);
  }
  {
    // The artists that the artist summary lists: credited on a present song, or
    // album artist of an album with a present song. Asked per artist through the
    // indexes instead of building every (artist, song) link.
    auto st = conn.prepare(
        "SELECT COUNT(*) FROM artists ar WHERE EXISTS (\n"
        "             SELECT 1 FROM song_artists sa JOIN songs s ON s.id = sa.song_id\n"
        "             WHERE sa.artist_id = ar.id AND +s.missing = 0)\n"
        "         OR ar.id IN (SELECT al.artist_id FROM albums al WHERE al.artist_id IS NOT NULL AND EXISTS (\n"
        "             SELECT 1 FROM songs s WHERE s.album_id = al.id AND +s.missing = 0))");
    st.step();
    artists = st.get_i64(0);
  }
  {
    auto st = conn.prepare("SELECT COUNT(*) FROM playlists");
    st.step();
    playlists = st.get_i64(0);
  }
  return {songs, albums, artists, playlists, missing, duration};
}

int64_t present_song_count(db::Connection& conn) {
  auto st = conn.prepare("SELECT COUNT(*) FROM songs WHERE missing = 0");
  st.step();
  return st.get_i64(0);
}

}  // namespace orvanta::library
