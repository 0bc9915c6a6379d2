/*
 * Checks the song, album and artist records: their JSON form, and the queries that fill them from
 * the database. The JSON test builds records by hand; the others share a fixture with three songs
 * on one album and a lone song on another, then change rows by SQL to reach the case they need.
 * Some queries take the locked connection, while others take the app state and are called with no
 * lock held by the test.
 */
#include "library/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::library;
using orvanta::test::add_song;
using orvanta::test::scanned;

namespace {

// Compares key order as well as values. Optional fields that were never set appear as null rather
// than being left out.
TEST(library_records, SongJsonHasTheTwentyTwoKeysInOrderWithNulls) {
  Song s;
  s.id = 4;
  s.path = "/M/a\xff.mp3";
  s.title = "T";
  s.artist = "A";
  // JSON has no form for infinity or NaN, so this length and the loudness below both end up as
  // null in the text. The stray byte in the path becomes U+FFFD.
  s.duration = std::numeric_limits<double>::infinity();
  s.loudness = std::nan("");
  Json j = song_json(s);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id",          "path",     "title",     "artist",       "albumArtist", "albumId",
                                      "album",       "genre",    "year",      "trackNumber",  "discNumber",  "duration",
                                      "artworkPath", "favorite", "playCount", "dateAdded",    "missing",     "rating",
                                      "composer",    "loudness", "peak",      "albumLoudness"}));
  EXPECT_EQ(dump_json(j),
            "{\"id\":4,\"path\":\"/M/a\xEF\xBF\xBD.mp3\",\"title\":\"T\",\"artist\":\"A\",\"albumArtist\":null,"
            "\"albumId\":null,\"album\":null,\"genre\":null,\"year\":null,\"trackNumber\":null,\"discNumber\":null,"
            "\"duration\":null,\"artworkPath\":null,\"favorite\":false,\"playCount\":0,\"dateAdded\":0,"
            "\"missing\":false,\"rating\":0,\"composer\":null,\"loudness\":null,\"peak\":null,\"albumLoudness\":null}");
  Album a;
  a.name = "N";
  a.artist = "Unknown Artist";
  EXPECT_EQ(
      album_json(a).dump(),
      R"({"id":0,"name":"N","artist":"Unknown Artist","artistId":null,"year":null,"artworkPath":null,"songCount":0,"duration":0.0})");
  ArtistSummary ar;
  ar.name = "X";
  EXPECT_EQ(artist_summary_json(ar).dump(), R"({"id":0,"name":"X","songCount":0,"albumCount":0,"artworkPath":null})");
}

class library_queries : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    auto a = scanned("One", "Ann", "Alb", "/M/Alb");
    a.album_artist = "Ann";
    a.genre = "Jazz";
    a.year = 1999;
    a.track_number = 1;
    a.artwork_path = "/art/own.jpg";
    one = add_song(*conn, "/M/Alb/1.mp3", a);
    a.title = "Two";
    // Clears the picture after the first song is stored, so songs two and three have none of their
    // own and must show the album's.
    a.artwork_path.reset();
    a.track_number = 2;
    two = add_song(*conn, "/M/Alb/2.mp3", a);
    a.title = "Three";
    three = add_song(*conn, "/M/Alb/3.mp3", a);
    auto lone = scanned("Lone", "Bo", "Solo", "/M/Solo");
    lone_id = add_song(*conn, "/M/Solo/1.mp3", lone);
    // Just Alb gets a picture. The lone song has neither its own nor an album's, which gives the
    // case with no artwork at all.
    conn->exec("UPDATE albums SET artwork_path = '/art/album.jpg' WHERE name = 'Alb'");
  }
  test::TestApp app;
  int64_t one = 0, two = 0, three = 0, lone_id = 0;
};

TEST_F(library_queries, SongsByIdsKeepsTheOrderRepeatsAndMissingSongs) {
  auto conn = app.state().db.lock();
  conn->exec("UPDATE songs SET missing = 1 WHERE id = " + std::to_string(three));
  // The answer follows the request: the repeated id gives two records, the missing song is
  // included, and the unknown 999 is skipped without leaving a gap.
  auto songs = songs_by_ids(*conn, {three, one, three, 999});
  ASSERT_EQ(songs.size(), 3u);
  EXPECT_EQ(songs[0].id, three);
  EXPECT_TRUE(songs[0].missing);
  EXPECT_EQ(songs[1].id, one);
  EXPECT_EQ(songs[2].id, three);
  EXPECT_TRUE(songs_by_ids(*conn, {}).empty());
}

TEST_F(library_queries, PathsByIdsComeInPathOrderOnce) {
  // Here five ids give three pairs: the second mention of song two and the unknown 777 drop out,
  // and the rest are sorted by path whatever the order asked for. The export entries below instead
  // keep both the order and the repeats.
  auto pairs = song_paths_by_ids(app.state(), {lone_id, two, one, two, 777});
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], (std::pair<int64_t, std::string>{one, "/M/Alb/1.mp3"}));
  EXPECT_EQ(pairs[1].first, two);
  EXPECT_EQ(pairs[2].first, lone_id);
  auto entries = export_entries_by_ids(app.state(), {lone_id, one, lone_id});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, "/M/Solo/1.mp3");
  EXPECT_EQ(entries[0].title, "Lone");
  EXPECT_EQ(entries[0].artist, "Bo");
  EXPECT_EQ(entries[0].duration, 180);
  EXPECT_EQ(entries[1].title, "One");
  EXPECT_TRUE(export_entries_by_ids(app.state(), {}).empty());
}

// The average takes -10 from song one and -14 from the missing song three, giving -12. Song two
// has no loudness and is left out of the average; counted as zero it would pull the result to -8.
// It still shows its album's -12, while the lone song's album has nothing measured and gives no
// value.
TEST_F(library_queries, ArtworkFallsBackToTheAlbumAndAlbumLoudnessAveragesMissingSongsToo) {
  auto conn = app.state().db.lock();
  conn->exec("UPDATE songs SET loudness = -10 WHERE id = " + std::to_string(one));
  conn->exec("UPDATE songs SET loudness = -14, missing = 1 WHERE id = " + std::to_string(three));
  auto songs = songs_by_ids(*conn, {one, two, lone_id});
  EXPECT_EQ(songs[0].artwork_path, "/art/own.jpg");
  EXPECT_EQ(songs[1].artwork_path, "/art/album.jpg");
  EXPECT_EQ(songs[2].artwork_path, std::nullopt);
  EXPECT_EQ(songs[0].album_loudness, -12);
  EXPECT_EQ(songs[1].album_loudness, -12);
  EXPECT_EQ(songs[1].loudness, std::nullopt);
  EXPECT_EQ(songs[2].album_loudness, std::nullopt);
  // The full select text computes the same average.
  auto st = conn->prepare(std::string(SONG_SELECT_SQL) + " WHERE s.id = ?1");
  // Song two is the one without a loudness of its own, so the -12 can come only from its album.
  st.bind_values(two);
  ASSERT_TRUE(st.step());
  EXPECT_EQ(map_song_row(st, 0).album_loudness, -12);
}

TEST_F(library_queries, SongFieldsComeFromTheirColumns) {
  auto conn = app.state().db.lock();
  auto s = songs_by_ids(*conn, {one}).at(0);
  EXPECT_EQ(s.album, "Alb");
  EXPECT_EQ(s.album_artist, "Ann");
  EXPECT_EQ(s.genre, "Jazz");
  EXPECT_EQ(s.year, 1999);
  EXPECT_EQ(s.track_number, 1);
  EXPECT_EQ(s.disc_number, std::nullopt);
  // Composers filled from the album artist leave the composer text empty.
  EXPECT_EQ(s.composer, std::nullopt);
}

TEST_F(library_queries, ARowOfTheWrongStorageTypeFailsTheWholeQuery) {
  auto conn = app.state().db.lock();
  // SQLite keeps a text that is no number as text, even in a numeric column, so the bad value
  // really is stored. One such row makes the query throw instead of being skipped.
  conn->exec("UPDATE songs SET rating = 'five' WHERE id = " + std::to_string(two));
  EXPECT_THROW(query_songs(*conn, "ORDER BY s.id", {}), AppError);
  // The rating goes back to a number first, so this second failure can come only from the artist
  // stored as a blob.
  conn->exec("UPDATE songs SET rating = 0, artist = x'41' WHERE id = " + std::to_string(two));
  EXPECT_THROW(query_songs(*conn, "ORDER BY s.id", {}), AppError);
}

TEST_F(library_queries, AlbumsCountPresentSongsAndShowUnknownArtist) {
  auto conn = app.state().db.lock();
  conn->exec("UPDATE songs SET missing = 1 WHERE id = " + std::to_string(three));
  auto albums = query_albums(*conn, "GROUP BY al.id ORDER BY al.name", {});
  ASSERT_EQ(albums.size(), 2u);
  EXPECT_EQ(albums[0].name, "Alb");
  EXPECT_EQ(albums[0].artist, "Unknown Artist");  // display artist not set yet
  EXPECT_EQ(albums[0].song_count, 2);
  // Two present songs of 180 seconds each; the missing third adds nothing to the count or the
  // length.
  EXPECT_EQ(albums[0].duration, 360);
  ASSERT_TRUE(albums[0].artist_id.has_value());
  // With its one song missing, the second album drops out of the list altogether.
  conn->exec("UPDATE songs SET missing = 1 WHERE id = " + std::to_string(lone_id));
  EXPECT_EQ(query_albums(*conn, "GROUP BY al.id", {}).size(), 1u);
}

TEST_F(library_queries, AnAlbumArtistCreditedOnNoSongStillCountsItsAlbum) {
  auto conn = app.state().db.lock();
  auto s = scanned("Guest", "Cy", "Compilation", "/M/Comp");
  s.album_artist = "Various";
  add_song(*conn, "/M/Comp/1.mp3", s);
  auto list = query_artists(*conn, "GROUP BY ar.id ORDER BY ar.name", {});
  std::vector<std::string> names;
  // Each artist reads as name:songs/albums. Various is named just as album artist, yet gets 1/1
  // from the song and album of the compilation, as does Cy, the song's own artist.
  for (auto& a : list)
    names.push_back(a.name + ":" + std::to_string(a.song_count) + "/" + std::to_string(a.album_count));
  EXPECT_EQ(names, (std::vector<std::string>{"Ann:3/1", "Bo:1/1", "Cy:1/1", "Various:1/1"}));
  // Ann's picture is the album's, although song one carries its own.
  EXPECT_EQ(list[0].artwork_path, "/art/album.jpg");
}

}  // namespace
