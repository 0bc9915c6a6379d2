/*
 * Drives the browse commands for artists, albums and composers against small hand-built libraries
 * and checks names, order, counts and error messages. Songs go in through add_song on the locked
 * connection; where a test needs album years and display names, SQL fills them in afterwards. The
 * later tests hold the album grid's text, whether made on request, kept in memory, warmed on a
 * second connection or kept in the database, to text built from the album records. Blocks that
 * hold the shared connection end before a command is called.
 */
#include <gtest/gtest.h>

#include "lib/database.hpp"
#include "lib/kept_answers.hpp"
#include "lib/settings.hpp"
#include "library/album_list.hpp"
#include "library/records.hpp"
#include "library/warm_reads.hpp"
#include "library_fixture.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using orvanta::test::add_song;
using orvanta::test::scalar_i64;
using orvanta::test::scanned;

namespace {

// Joins one field of each entry with commas, so that a single comparison checks both which entries
// came and their order. The field must be a string in every entry; an empty list gives "".
std::string names_of(const Json& list, const char* key = "name") {
  std::string out;
  for (const auto& e : list) out += (out.empty() ? "" : ",") + e[key].get<std::string>();
  return out;
}

// Album "Twelve" by album artist Orchestra with twelve songs (two credit the
// composer Cy by tag, the rest fall back to the album artist); album "Solo" by
// Ann without album artist; a compilation by Various whose songs credit others.
class library_browse : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = app.state().db.lock();
    for (int i = 1; i <= 12; ++i) {
      auto s = scanned("Piece " + std::to_string(i), "Orchestra", "Twelve", "/M/Twelve");
      s.album_artist = "Orchestra";
      s.year = 2000;
      s.track_number = i;
      // Pieces 1 and 2 carry the composer tag, which leaves ten songs to fall back to Orchestra.
      if (i <= 2) s.composer = "Cy";
      add_song(*conn, "/M/Twelve/" + std::to_string(100 + i) + ".mp3", s);
    }
    // Without an album artist this album belongs to nobody, so Ann reaches it only through her
    // song credit.
    auto solo = scanned("Alone", "Ann", "Solo", "/M/Solo");
    solo.year = 2010;
    add_song(*conn, "/M/Solo/1.mp3", solo);
    // One artist text that credits two artists, Ann and Bo. Various is credited on no song and is
    // known only as the album artist.
    auto comp = scanned("Guest", "Ann feat. Bo", "Comp", "/M/Comp");
    comp.album_artist = "Various";
    comp.year = 1995;
    comp.composer = "Cy";
    add_song(*conn, "/M/Comp/1.mp3", comp);
    // Runs after the last song is in, because an album's year is the highest year among its songs.
    set_album_years(*conn);
  }
  static void set_album_years(db::Connection& conn) {
    // What the scan's clean-up batch does after the upserts.
    conn.exec(
        "UPDATE albums SET display_artist = (SELECT name FROM artists WHERE id = albums.artist_id),"
        " year = (SELECT MAX(year) FROM songs WHERE album_id = albums.id)");
  }
  // The table name is pasted into the SQL and must be a plain literal, while the name is bound.
  // Gives -1 when no row matches. It takes the connection itself, so the tests call it with no
  // lock held.
  int64_t id_of(const std::string& table, const std::string& name) {
    auto conn = app.state().db.lock();
    auto st = conn->prepare("SELECT id FROM " + table + " WHERE name = ?1");
    st.bind_values(name);
    return st.step() ? st.get_i64(0) : -1;
  }
  test::TestApp app;
};

TEST_F(library_browse, ArtistsCountCreditsAndAlbumArtistsOfPresentSongs) {
  auto [ok, list] = app.call("artists");
  ASSERT_TRUE(ok) << list;
  // Ann counts "Alone" and "Guest", two songs on two albums. Bo is listed for the "feat." credit
  // and Various for the album it owns.
  EXPECT_EQ(names_of(list), "Ann,Bo,Orchestra,Various");
  EXPECT_EQ(list[2]["songCount"], 12);
  EXPECT_EQ(list[0]["songCount"], 2);
  EXPECT_EQ(list[0]["albumCount"], 2);
}

TEST_F(library_browse, AnArtistThatIsOnlyAnAlbumArtistListsThatAlbum) {
  auto [ok, d] = app.call("artist", {{"id", id_of("artists", "Various")}});
  ASSERT_TRUE(ok) << d;
  EXPECT_EQ(d["artist"]["songCount"], 1);
  EXPECT_EQ(names_of(d["albums"]), "Comp");
  EXPECT_EQ(names_of(d["songs"], "title"), "Guest");

  auto [ok2, ann] = app.call("artist", {{"id", id_of("artists", "Ann")}});
  ASSERT_TRUE(ok2) << ann;
  // Credited albums only (no album artist of hers): newest year first.
  EXPECT_EQ(names_of(ann["albums"]), "Solo,Comp");
  // Compared as text, so the order of the keys and the null artworkPath are checked along with the
  // counts.
  EXPECT_EQ(ann["artist"].dump(), R"({"id":)" + std::to_string(id_of("artists", "Ann")) +
                                      R"(,"name":"Ann","songCount":2,"albumCount":2,"artworkPath":null})");
}

TEST_F(library_browse, AlbumsOfTheArtistsOwnComeFirst) {
  {
    auto conn = app.state().db.lock();
    auto s = scanned("Late", "Ann", "Own", "/M/Own");
    s.album_artist = "Ann";
    s.year = 1980;
    add_song(*conn, "/M/Own/1.mp3", s);
    set_album_years(*conn);
  }
  auto [ok, ann] = app.call("artist", {{"id", id_of("artists", "Ann")}});
  ASSERT_TRUE(ok) << ann;
  // "Own" is the oldest album (1980) and still leads, since it is Ann's by album artist. The
  // credited albums follow by year, 2010 before 1995.
  EXPECT_EQ(names_of(ann["albums"]), "Own,Solo,Comp");
}

struct NotFoundCase {
  const char* command;
  const char* message;
};

// The parameter comes in through WithParamInterface because library_browse is already a Test;
// TestWithParam would bring in a second Test base.
class library_browse_not_found : public library_browse, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(library_browse_not_found, AnUnknownIdOrAllMissingGivesTheMessage) {
  const char* cmd = GetParam().command;
  EXPECT_EQ(app.call(cmd, {{"id", 424242}}), (std::pair<bool, Json>{false, GetParam().message}));
  {
    auto conn = app.state().db.lock();
    // The artist, album and composer rows stay, so id_of still finds them below; what is gone is
    // every present song behind them.
    conn->exec("UPDATE songs SET missing = 1");
  }
  // Picks a name that exists for the command under test, with the composer as the last case.
  int64_t id = std::string(cmd) == "artist"  ? id_of("artists", "Orchestra")
               : std::string(cmd) == "album" ? id_of("albums", "Twelve")
                                             : id_of("composers", "Cy");
  EXPECT_EQ(app.call(cmd, {{"id", id}}), (std::pair<bool, Json>{false, GetParam().message}));
  // A text "1" is not turned into a number: the call fails on its arguments and does not reach the
  // "not found" answer.
  auto [ok, v] = app.call(cmd, {{"id", "1"}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, std::string("invalid args `id` for command `") + cmd + "`: invalid type: string \"1\", expected i64");
}

INSTANTIATE_TEST_SUITE_P(Table, library_browse_not_found,
                         ::testing::Values(NotFoundCase{"artist", "Artist not found"},
                                           NotFoundCase{"album", "Album not found"},
                                           NotFoundCase{"composer", "Music director not found"}));

TEST(library_album_detail, TracksComeInDiscThenTrackOrder) {
  test::TestApp app;
  int64_t album = 0;
  {
    auto conn = app.state().db.lock();
    struct T {
      const char* title;
      std::optional<int64_t> disc, track;
    };
    // A song without a disc number counts as disc 1, which puts t3 right after t2. Within the
    // disc, songs without a track follow the numbered ones, and b-none comes before none although
    // it is added later. Disc 2 is last, even with track 1.
    for (T t : {T{"d2", 2, 1}, T{"none", 1, std::nullopt}, T{"t3", std::nullopt, 3}, T{"t2", 1, 2}, T{"t1", 1, 1},
                T{"b-none", std::nullopt, std::nullopt}}) {
      auto s = scanned(t.title, "A", "Alb", "/M/Alb");
      s.disc_number = t.disc;
      s.track_number = t.track;
      add_song(*conn, std::string("/M/Alb/") + t.title + ".mp3", s);
    }
    // The query needs no condition, as all six songs share one album name and folder.
    album = scalar_i64(*conn, "SELECT id FROM albums");
  }
  auto [ok, d] = app.call("album", {{"id", album}});
  ASSERT_TRUE(ok) << d;
  EXPECT_EQ(names_of(d["songs"], "title"), "t1,t2,t3,b-none,none,d2");
  EXPECT_EQ(d["album"]["songCount"], 6);
  // These songs name no album artist, so the answer shows the stand-by name and not the song
  // artist "A".
  EXPECT_EQ(d["album"]["artist"], "Unknown Artist");
}

struct AlbumSortCase {
  const char* sort;
  const char* names;
};

class library_album_sort : public ::testing::TestWithParam<AlbumSortCase> {};

TEST_P(library_album_sort, OrdersByTheChosenKey) {
  test::TestApp app;
  {
    auto conn = app.state().db.lock();
    struct A {
      const char* name;
      const char* artist;
      int64_t year;
      int64_t added;
    };
    for (A a : {A{"beta", "Zed", 2000, 10}, A{"Alpha", "amy", 2010, 5}, A{"gamma", "Bob", 2000, 30}}) {
      auto s = scanned("t", a.artist, a.name, std::string("/M/") + a.name);
      s.album_artist = a.artist;
      s.year = a.year;
      int64_t id = add_song(*conn, std::string("/M/") + a.name + "/1.mp3", s);
      // The dates are set by hand so that the recent order rests on 30, 10 and 5 and not on the
      // time of the test.
      conn->exec("UPDATE songs SET date_added = " + std::to_string(a.added) + " WHERE id = " + std::to_string(id));
    }
    conn->exec(
        "UPDATE albums SET display_artist = (SELECT name FROM artists WHERE id = albums.artist_id),"
        " year = (SELECT MAX(year) FROM songs WHERE album_id = albums.id)");
  }
  auto [ok, list] = app.call("albums", {{"sort", GetParam().sort}});
  ASSERT_TRUE(ok) << list;
  EXPECT_EQ(names_of(list), GetParam().names);
}

// "Recent" with a capital is no known sort and gives the name order. The artist order ignores
// case: amy, Bob, Zed; by plain bytes Zed would come before amy. The year order runs newest first,
// and beta and gamma, both of 2000, are settled by name.
INSTANTIATE_TEST_SUITE_P(Table, library_album_sort,
                         ::testing::Values(AlbumSortCase{"name", "Alpha,beta,gamma"},
                                           AlbumSortCase{"Recent", "Alpha,beta,gamma"},
                                           AlbumSortCase{"recent", "gamma,beta,Alpha"},
                                           AlbumSortCase{"artist", "Alpha,gamma,beta"},
                                           AlbumSortCase{"year", "Alpha,beta,gamma"}));

// The album grid is answered with text written ahead (and kept, and warmed):
// the page receives byte for byte what the tree of album records gave, awkward
// values included.
TEST(library_album_text, TheGridsTextIsWhatTheTreeOfRecordsGives) {
  test::TestApp app;
  {
    auto conn = app.state().db.lock();
    int n = 0;
    for (const char* album : {"Plain", "Bad bytes", "Quotes", "No cover", "Endless", "Fractions"}) {
      for (int i = 0; i < 2; ++i) {
        auto s = scanned("t", "Ann", album, std::string("/M/") + album);
        // The albums at odd positions get an album artist and the others have none, so both kinds
        // are in the grid.
        if (n % 2) s.album_artist = "Ann";
        s.year = 1990 + n;
        add_song(*conn, "/M/" + std::to_string(n) + "/" + std::to_string(i) + ".mp3", s);
      }
      ++n;
    }
    // The first UPDATE gives every album a cover, and the later ones then spoil single albums,
    // each found by its name as first written. 1e999 overflows to infinity, which JSON cannot hold
    // and which is written as null; thirds give durations with long decimals.
    conn->exec(
        "UPDATE albums SET display_artist = (SELECT name FROM artists WHERE id = albums.artist_id),"
        " year = (SELECT MAX(year) FROM songs WHERE album_id = albums.id), artwork_path = '/art/' || id || '.jpg';"
        "UPDATE albums SET name = CAST(X'42616420FF6279746573C3' AS TEXT),"
        "  display_artist = CAST(X'416E6E80' AS TEXT) WHERE name = 'Bad bytes';"
        "UPDATE albums SET name = 'Q\"uo\\te' || char(1) || char(9) || char(10) || char(31) || char(127) || ' "
        "\u00e9\u4e2d',"
        "  artwork_path = '/art/\"q\\' || char(8) || '.jpg' WHERE name = 'Quotes';"
        "UPDATE albums SET artwork_path = NULL, year = NULL, artist_id = NULL, display_artist = NULL"
        "  WHERE name = 'No cover';"
        "UPDATE songs SET duration = 1e999 WHERE album_id = (SELECT id FROM albums WHERE name = 'Endless');"
        "UPDATE songs SET duration = 0.1 + id / 3.0 WHERE album_id = (SELECT id FROM albums WHERE name = "
        "'Fractions');");
  }
  auto tree_text = [&](const std::string& sort) {
    auto conn = app.state().db.lock();
    Json tree = Json::array();
    for (const library::Album& a : library::list_albums(*conn, sort)) tree.push_back(library::album_json(a));
    return dump_json(tree);
  };
  for (const char* sort : {"name", "artist", "recent", "year"}) {
    std::string expected = tree_text(sort);
    // These three checks make sure the awkward values really are in the expected text; without
    // them the comparison could pass on a tame library.
    EXPECT_NE(expected.find("\ufffd"), std::string::npos);
    EXPECT_NE(expected.find("\"artworkPath\":null"), std::string::npos);
    EXPECT_NE(expected.find("\"duration\":null"), std::string::npos);
    auto [ok, text] = app.call_text("albums", {{"sort", sort}});
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text, expected) << sort;
    // Again, from what was kept.
    EXPECT_EQ(app.call_text("albums", {{"sort", sort}}).second, expected) << sort;
  }
  // Warmed on a connection of its own after a change, then asked for.
  app.state().db.lock()->exec("UPDATE albums SET year = 2001 WHERE year IS NULL");
  {
    db::Connection side = open_database(app.state().db_path.string());
    // Makes SQLite refuse writes on this connection, so warming has to work by reading alone.
    side.exec("PRAGMA query_only = 1");
    library::warm_album_list(app.state(), side, "year");
  }
  std::string expected = tree_text("year");
  // Shows that the album without a year took the new one, so an answer kept from before the change
  // cannot equal the expected text.
  EXPECT_NE(expected.find("\"year\":2001"), std::string::npos);
  EXPECT_EQ(app.call_text("albums", {{"sort", "year"}}).second, expected);
}

// The grid kept in the library file at a stop answers the next start's first
// ask, until the library changes.
TEST_F(library_browse, TheAlbumGridKeptForTheNextStartIsUsedUntilTheLibraryChanges) {
  const Reads grid_reads = Reads::library_only();
  auto fresh_text = [&] {
    auto conn = app.state().db.lock();
    Json tree = Json::array();
    for (const library::Album& a : library::list_albums(*conn, "name")) tree.push_back(library::album_json(a));
    return dump_json(tree);
  };
  // A start: nothing in the read cache, warming reads what the file keeps.
  auto start_and_ask = [&] {
    // Emptying the read cache plays the part of a restart: what the database holds stays, what
    // memory held is gone.
    app.state().read_cache.clear();
    db::Connection side = open_database(app.state().db_path.string());
    side.exec("PRAGMA query_only = 1");
    library::warm_album_list(app.state(), side, "name");
    auto [ok, text] = app.call_text("albums", {{"sort", "name"}});
    EXPECT_TRUE(ok) << text;
    return text;
  };
  {
    // A marker kept at the counts as they are: what a start answers with.
    auto conn = app.state().db.lock();
    // No real grid has this text, so getting it back proves that the kept answer was used and not
    // a grid built anew.
    ASSERT_TRUE(keep_answer(*conn, "albums:name", *data_version_of(*conn), grid_reads, "[\"kept\"]"));
  }
  EXPECT_EQ(start_and_ask(), "[\"kept\"]");
  app.state().db.lock()->exec("UPDATE songs SET play_count = play_count + 1, rating = 5 WHERE title = 'Alone'");
  EXPECT_EQ(start_and_ask(), "[\"kept\"]") << "a play changes no album";

  // An album row has changed, so the marker no longer holds and the grid must be built from the
  // records.
  app.state().db.lock()->exec("UPDATE albums SET year = 1999 WHERE name = 'Solo'");
  EXPECT_EQ(start_and_ask(), fresh_text());
  // Kept at the stop: the grid as it is now.
  std::optional<std::string> kept;
  {
    auto conn = app.state().db.lock();
    library::keep_album_list_for_next_start(app.state(), *conn);
    kept = kept_answer(*conn, "albums:name", grid_reads);
  }
  // An empty optional does not equal any text, so this also fails when nothing was kept.
  EXPECT_EQ(kept, fresh_text());
  EXPECT_EQ(start_and_ask(), fresh_text());
}

TEST_F(library_browse, ComposersFollowTheFallbackSetting) {
  auto [ok, on] = app.call("composers");
  ASSERT_TRUE(ok) << on;
  // Ann is absent: "Alone" has neither composer nor album artist, and the fallback does not go on
  // to the song's artist.
  EXPECT_EQ(names_of(on), "Cy,Orchestra");
  EXPECT_EQ(on[1]["songCount"], 10);

  // A composer credited on two songs of the twelve-song album shows it with 2 songs.
  auto [ok2, cy] = app.call("composer", {{"id", id_of("composers", "Cy")}});
  ASSERT_TRUE(ok2) << cy;
  EXPECT_EQ(names_of(cy["albums"]), "Twelve,Comp");
  EXPECT_EQ(cy["albums"][0]["songCount"], 2);
  EXPECT_EQ(cy["songs"].size(), 3u);

  // With the setting off Orchestra has no composer page; switched on again, its ten songs are back
  // without a scan in between.
  ASSERT_TRUE(app.call("set_composer_fallback", {{"enabled", false}}).first);
  EXPECT_EQ(names_of(app.call("composers").second), "Cy");
  EXPECT_EQ(app.call("composer", {{"id", id_of("composers", "Orchestra")}}),
            (std::pair<bool, Json>{false, "Music director not found"}));
  ASSERT_TRUE(app.call("set_composer_fallback", {{"enabled", true}}).first);
  auto [ok3, orch] = app.call("composer", {{"id", id_of("composers", "Orchestra")}});
  ASSERT_TRUE(ok3) << orch;
  EXPECT_EQ(orch["artist"]["songCount"], 10);
}

}  // namespace
