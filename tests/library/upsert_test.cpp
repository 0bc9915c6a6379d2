/*
 * Checks how one scanned file turns into rows for the song, its album, its artists and composers,
 * and the full-text index. The tests fill a scanned record, write it with `add_song` or directly
 * with `library::upsert_song`, and read the tables back with SQL. The last argument of
 * `upsert_song` picks the path: an id updates that row, while `std::nullopt` inserts a new row or
 * takes over a matching missing one. It returns the song id and whether a row was added. The tests
 * that call it directly open a transaction first.
 */
#include "library/upsert.hpp"

#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scalar_i64;
using orvanta::test::scalar_text;
using orvanta::test::scanned;

namespace {

struct AlbumKeyCase {
  const char* album;
  // Absent and blank differ: without a value the folder goes into the key, while a blank text
  // gives an empty artist part.
  std::optional<std::string> album_artist;
  const char* folder;
  std::string key;
};

class library_album_key : public ::testing::TestWithParam<AlbumKeyCase> {};

// The key is the trimmed, lower-case album title, the separator 0x1f, then the album artist
// treated the same way. Without an album artist, "dir:" and the folder follow instead.
TEST_P(library_album_key, JoinsTitleKeyWithArtistKeyOrFolder) {
  auto s = scanned("t", "a", GetParam().album, GetParam().folder);
  s.album_artist = GetParam().album_artist;
  EXPECT_EQ(library::album_key(s), GetParam().key);
}

// The literals are split after `\x1f` because a hex escape takes in every hex digit that follows,
// and both "abba" and the "d" of "dir:" would be read as part of it. The folder is used as it
// stands: "/Music/Film B " keeps its capitals and its trailing space.
INSTANTIATE_TEST_SUITE_P(Table, library_album_key,
                         ::testing::Values(AlbumKeyCase{"Greatest Hits ", "ABBA", "/x",
                                                        std::string("greatest hits\x1f"
                                                                    "abba")},
                                           AlbumKeyCase{"OST", std::nullopt, "/Music/FilmA",
                                                        std::string("ost\x1f"
                                                                    "dir:/Music/FilmA")},
                                           AlbumKeyCase{" OST", std::nullopt, "/Music/Film B ",
                                                        std::string("ost\x1f"
                                                                    "dir:/Music/Film B ")},
                                           AlbumKeyCase{"", std::string(" "), "/x", std::string("\x1f")}));

struct FtsCase {
  std::optional<std::string> album_artist, composer, genre;
  // The text expected in the index's artist column, which also holds the album artist and the
  // composer, so a search for either can find the song.
  const char* artist_text;
  const char* genre_text;
};

class library_fts_row : public ::testing::TestWithParam<FtsCase> {};

TEST_P(library_fts_row, HoldsArtistAlbumArtistAndComposer) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  auto s = scanned("Song", "Ann", "Alb");
  s.album_artist = GetParam().album_artist;
  s.composer = GetParam().composer;
  s.genre = GetParam().genre;
  int64_t id = add_song(*conn, "/Music/A/1.mp3", s);
  // The index row shares its rowid with the song's id, which is how the two are matched.
  auto st = conn->prepare("SELECT title, artist, album, genre FROM songs_fts WHERE rowid = ?1");
  st.bind_values(id);
  // ASSERT stops here if there is no index row, since the column reads below need one.
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_text(0), "Song");
  EXPECT_EQ(st.get_text(1), GetParam().artist_text);
  EXPECT_EQ(st.get_text(2), "Alb");
  EXPECT_EQ(st.get_text(3), GetParam().genre_text);
}

// Absent parts leave no gap: without an album artist, Ann and Cy join to "Ann Cy" with a single
// space. An absent genre is stored as empty text.
INSTANTIATE_TEST_SUITE_P(Table, library_fts_row,
                         ::testing::Values(FtsCase{"Bo", "Cy", "Jazz", "Ann Bo Cy", "Jazz"},
                                           FtsCase{std::nullopt, std::nullopt, std::nullopt, "Ann", ""},
                                           FtsCase{std::nullopt, "Cy", std::nullopt, "Ann Cy", ""}));

TEST(library_upsert, SongsShareAnAlbumByTitleAndAlbumArtistUpToCase) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  // This title has a trailing space and the second one is in lower case; both reduce to the key
  // "greatest hits". The folders differ to show that they play no part once an album artist is
  // set.
  auto a = scanned("One", "ABBA", "Greatest Hits ", "/Music/X");
  a.album_artist = "ABBA";
  auto b = scanned("Two", "Abba", "greatest hits", "/Music/Y");
  b.album_artist = "Abba";
  int64_t ida = add_song(*conn, "/Music/X/1.mp3", a);
  int64_t idb = add_song(*conn, "/Music/Y/2.mp3", b);
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM albums"), 1);
  // The album's name keeps the first spelling, including the trailing space; just the key is
  // normalized.
  EXPECT_EQ(scalar_text(*conn, "SELECT name FROM albums"), "Greatest Hits ");
  EXPECT_EQ(scalar_text(*conn, "SELECT album_key FROM albums"), std::string("greatest hits\x1f"
                                                                            "abba"));
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(DISTINCT album_id) FROM songs WHERE id IN (" + std::to_string(ida) + "," +
                                  std::to_string(idb) + ")"),
            1);
  // The album artist's row is the album's artist, named as first written.
  EXPECT_EQ(scalar_text(*conn, "SELECT ar.name FROM albums al JOIN artists ar ON ar.id = al.artist_id"), "ABBA");
  // ABBA and Abba, each used as both song artist and album artist, end up in a single row.
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM artists"), 1);
}

// The folder stands in for the missing album artist, so two soundtracks both named "OST" stay
// separate. The third song joins the second one's album, as its title "ost" gives the same key in
// the same folder.
TEST(library_upsert, AlbumsWithoutAlbumArtistAreKeptApartByFolder) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  add_song(*conn, "/Music/FilmA/1.mp3", scanned("One", "X", "OST", "/Music/FilmA"));
  add_song(*conn, "/Music/FilmB/1.mp3", scanned("One", "X", "OST", "/Music/FilmB"));
  add_song(*conn, "/Music/FilmB/2.mp3", scanned("Two", "X", "ost", "/Music/FilmB"));
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM albums"), 2);
  // The song's own artist is not promoted to album artist, so the column stays NULL.
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM albums WHERE artist_id IS NULL"), 2);
}

TEST(library_upsert, ReReadKeepsIdentityAndCountsAndMarksPresent) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  auto s = scanned("One", "Ann", "Alb");
  int64_t id = add_song(*conn, "/Music/A/1.mp3", s);
  // Every column gets a value that a fresh row would not have, so a reset in the update below
  // would show. No WHERE is needed, as the table holds one song.
  conn->exec(
      "UPDATE songs SET date_added = 111, play_count = 7, favorite = 1, rating = 4, last_played = 222, missing = 1,"
      " loudness = -9, peak = 0.5, loudness_state = 2");
  s.title = "One (Remaster)";
  s.artist = "Bo";
  db::Transaction tx(*conn);
  // Passing the known id selects the update, which keeps the row and reports `added` as false.
  auto [id2, added] = library::upsert_song(*conn, "/Music/A/1.mp3", s, id);
  tx.commit();
  EXPECT_EQ(id2, id);
  EXPECT_FALSE(added);
  auto st = conn->prepare(
      "SELECT date_added, play_count, favorite, rating, last_played, missing, loudness_state, loudness, peak, title"
      " FROM songs WHERE id = ?1");
  st.bind_values(id);
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_i64(0), 111);
  EXPECT_EQ(st.get_i64(1), 7);
  EXPECT_EQ(st.get_i64(2), 1);
  EXPECT_EQ(st.get_i64(3), 4);
  EXPECT_EQ(st.get_i64(4), 222);
  EXPECT_EQ(st.get_i64(5), 0);
  // The state goes from 2 back to 0, which queues the song for a new loudness measurement, while
  // the old loudness and peak stay in place until then.
  EXPECT_EQ(st.get_i64(6), 0);
  EXPECT_EQ(st.get_f64(7), -9);
  EXPECT_EQ(st.get_f64(8), 0.5);
  EXPECT_EQ(st.get_text(9), "One (Remaster)");
  // The artist link is replaced: Ann is no longer linked.
  EXPECT_EQ(
      scalar_text(*conn, "SELECT group_concat(ar.name) FROM song_artists sa JOIN artists ar ON ar.id = sa.artist_id"),
      "Bo");
  // The index row is replaced; a second one would make the song turn up twice in a search.
  EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM songs_fts"), 1);
}

struct MoveCase {
  // Serves as the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool missing;
  int64_t size;
  const char* title;
  double duration;
  bool takes_over;
};

class library_moved_file : public ::testing::TestWithParam<MoveCase> {};

// A file at a new path may be a known one that was moved. If a missing row agrees in size, title
// and duration, the file takes over that row and the play count survives; otherwise it becomes a
// new song.
TEST_P(library_moved_file, TakesOverAMissingRowOnlyWhenSizeTitleAndDurationMatch) {
  const MoveCase& c = GetParam();
  test::TestApp app;
  auto conn = app.state().db.lock();
  auto old = scanned("Intro", "Ann", "Alb");
  old.duration = 200;
  old.file_size = 5000;
  int64_t id = add_song(*conn, "/Music/A/old.mp3", old);
  // The play count of 3 marks the old row, so the checks can tell it from a newly inserted one.
  conn->exec(std::string("UPDATE songs SET play_count = 3, missing = ") + (c.missing ? "1" : "0"));
  auto moved = scanned(c.title, "Ann", "Alb");
  moved.duration = c.duration;
  moved.file_size = c.size;
  db::Transaction tx(*conn);
  auto [id2, added] = library::upsert_song(*conn, "/Music/B/new.mp3", moved, std::nullopt);
  tx.commit();
  if (c.takes_over) {
    EXPECT_EQ(id2, id);
    EXPECT_FALSE(added);
    EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM songs"), 1);
    EXPECT_EQ(scalar_text(*conn, "SELECT path FROM songs"), "/Music/B/new.mp3");
    // Checks two columns at once: 3 + 10 * 0 is 3. A row still marked missing would give 13.
    EXPECT_EQ(scalar_i64(*conn, "SELECT play_count + 10 * missing FROM songs"), 3);
  } else {
    EXPECT_NE(id2, id);
    EXPECT_TRUE(added);
    EXPECT_EQ(scalar_i64(*conn, "SELECT COUNT(*) FROM songs"), 2);
  }
}

// The duration may differ by less than one second either way: 200.4 and 199.1 match 200, but 201,
// exactly one second off, does not. The size must be equal, and the title must match in case too,
// so "intro" is another song.
INSTANTIATE_TEST_SUITE_P(Table, library_moved_file,
                         ::testing::Values(MoveCase{"close", true, 5000, "Intro", 200.4, true},
                                           MoveCase{"closeBelow", true, 5000, "Intro", 199.1, true},
                                           MoveCase{"oneSecond", true, 5000, "Intro", 201, false},
                                           MoveCase{"notMissing", false, 5000, "Intro", 200, false},
                                           MoveCase{"otherSize", true, 5001, "Intro", 200, false},
                                           MoveCase{"titleCase", true, 5000, "intro", 200, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(library_upsert, ComposerLinksComeFromTheTagElseFromTheAlbumArtist) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  auto a = scanned("One", "Ann", "Alb");
  a.album_artist = "Various";
  int64_t ida = add_song(*conn, "/Music/A/1.mp3", a);
  auto b = scanned("Two", "Ann", "Alb");
  b.album_artist = "Various";
  b.composer = "Cy & Di";
  int64_t idb = add_song(*conn, "/Music/A/2.mp3", b);
  auto c = scanned("Three", "Ann", "Alb2");
  // A composer tag that holds a separator and no name. It still counts as a tag, so it gives the
  // placeholder name instead of no link.
  c.composer = " ; ";
  int64_t idc = add_song(*conn, "/Music/A/3.mp3", c);
  int64_t idd = add_song(*conn, "/Music/A/4.mp3", scanned("Four", "Ann", "Alb3"));

  // Lists a song's composers with the source of each link. An aggregate without GROUP BY gives one
  // row even when nothing matches, so `step` finds a row and the missing links show up as NULL.
  auto links = [&](int64_t id) {
    auto st = conn->prepare(
        "SELECT group_concat(c.name || ':' || sc.source, '|') FROM song_composers sc JOIN composers c"
        " ON c.id = sc.composer_id WHERE sc.song_id = ?1");
    st.bind_values(id);
    st.step();
    return st.is_null(0) ? std::string() : st.get_text(0);
  };
  EXPECT_EQ(links(ida), "Various:album_artist");
  // The album artist stands in for the composer in the links alone; the song's composer column
  // stays NULL.
  EXPECT_EQ(scalar_text(*conn, "SELECT composer FROM songs WHERE id = " + std::to_string(ida)), "<null>");
  // "Cy & Di" is split into two composers. With a tag present, the album artist Various is not
  // linked as well.
  EXPECT_EQ(links(idb), "Cy:tag|Di:tag");
  EXPECT_EQ(links(idc), "Unknown Artist:tag");
  EXPECT_EQ(links(idd), "");
}

TEST(library_upsert, NamesAreCreatedOnceWithTheirFirstSpelling) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  // The stored name is trimmed, and the key is its lower-case form. "ROCK" has the same key, so
  // the second call returns the existing id and leaves the name alone.
  int64_t a = library::get_or_create_name(*conn, "genres", "  Rock ");
  int64_t b = library::get_or_create_name(*conn, "genres", "ROCK");
  EXPECT_EQ(a, b);
  EXPECT_EQ(scalar_text(*conn, "SELECT name || '|' || name_key FROM genres"), "Rock|rock");
  // A table name cannot be bound as an SQL parameter, so a name that is not one of the expected
  // tables has to be refused.
  EXPECT_THROW(library::get_or_create_name(*conn, "songs; DROP TABLE songs", "x"), AppError);
}

// An SQL UPDATE that matches no row is not an error in itself. The failure comes when link rows
// are written for song 999, which does not exist.
TEST(library_upsert, ExistingIdWithoutRowFailsOnTheLinks) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  db::Transaction tx(*conn);
  EXPECT_THROW(library::upsert_song(*conn, "/Music/A/1.mp3", scanned("x", "y", "z"), 999), AppError);
}

TEST(library_upsert, APathOfAnotherRowFailsOnTheUniquePath) {
  test::TestApp app;
  auto conn = app.state().db.lock();
  add_song(*conn, "/Music/A/1.mp3", scanned("x", "y", "z"));
  db::Transaction tx(*conn);
  // The row at this path is not missing, so it cannot be taken over, and the insert breaks the
  // unique path. A caller has to look up the path first and pass the id it finds.
  EXPECT_THROW(library::upsert_song(*conn, "/Music/A/1.mp3", scanned("other", "y", "z"), std::nullopt), AppError);
}

}  // namespace
