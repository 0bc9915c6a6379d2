// The listening statistics against the plain grouped queries on a generated
// library: sparse song and artist ids, shared and missing covers, songs without albums or
// links, plays out of time order across both clock changes and on the edges of
// the periods; then again after plays and after library changes, with the
// library view kept between calls. And the local clock against SQLite's own
// conversion around zone changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <tuple>

#include "lib/data_versions.hpp"
#include "lib/database.hpp"
#include "lib/read_cache.hpp"
#include "playlists/song_rows.hpp"
#include "stats/library_view.hpp"
#include "stats/listening_stats.hpp"
#include "stats/local_clock.hpp"
#include "stats/plain_stats.hpp"
#include "stats/play_history.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Runs the test in a named zone (SQLite's 'localtime' follows TZ).
class InZone {
 public:
  explicit InZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (old) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

constexpr int64_t kNow = 1712698200;  // 2024-04-09 23:30 in Berlin
constexpr int64_t kDay = 86400;

class Generated : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(20);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* covers[] = {"/art/b.jpg", "/art/a.jpg", "/art/c.jpg", "/art/a.jpg", "/art/Z.jpg"};
    auto c = app.state().db.lock();
    for (int i = 0; i < 70; ++i) {
      if (i == 35) {
        // Far-apart ids from here on: the song slots cannot be a plain array.
        c->exec("INSERT INTO songs (id, path, title, artist, date_added) VALUES (5000000000, '/far', 'Far', 'X', 0)");
        songs.push_back(5000000000);
      }
      SongRow r;
      r.title = "S" + std::to_string(i);
      r.duration = 30 + pick(300) + (i % 3 == 0 ? 0.25 : 0);
      if (i % 9 != 0) {
        const int album = pick(12);
        r.album = "Album " + std::to_string(album);
        if (album % 4 != 3) r.album_artwork = covers[album % 5];
      }
      r.missing = i % 11 == 5;
      r.rating = pick(6);
      r.favorite = pick(4) == 0;
      r.play_count = pick(5);  // few values: ties among the forgotten
      if (pick(3) != 0) r.last_played = kNow - pick(800) * kDay;
      for (int a = pick(4); a > 0; --a) r.artists.push_back("Artist " + std::to_string(pick(8)));
      std::sort(r.artists.begin(), r.artists.end());
      r.artists.erase(std::unique(r.artists.begin(), r.artists.end()), r.artists.end());
      if (pick(2) == 0)
        r.composers.push_back({"Composer " + std::to_string(pick(5)), pick(2) ? "tag" : "album_artist"});
      songs.push_back(add_song(*c, r));
    }
    // An artist of a far-apart id, among the most played: the people cannot be
    // counted in a plain array either.
    c->exec("INSERT INTO artists (id, name, name_key) VALUES (7000000000, 'Far Artist', 'far artist')");
    for (size_t i = 0; i < songs.size(); i += 3)
      c->prepare("INSERT INTO song_artists (song_id, artist_id) VALUES (?1, 7000000000)").bind_values(songs[i]).exec();
    // Plays over three years in random order, with many on the edges of the
    // periods and in the hours of the clock changes.
    const int64_t edges[] = {kNow - 2592000, kNow - 2592001, kNow - 31536000, kNow - 31536001, kNow,
                             1711846800 - 1, 1711846800,     1698541200 - 1,  1698541200,      1698541200 + 1800};
    for (int i = 0; i < 700; ++i) {
      const int64_t at = i < 40 ? edges[i % 10] : kNow - static_cast<int64_t>(rng() % (3 * 31536000u));
      c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)")
          .bind_values(songs[static_cast<size_t>(pick(static_cast<int>(songs.size())))], at)
          .exec();
    }
  }
  // Every period and both composer settings, read afresh and with the view kept
  // in `kept` (the fixture's own cache unless named).
  void expect_plain_figures(const std::string& when, ReadCache* kept = nullptr) {
    auto c = app.state().db.lock();
    for (const char* period : {"month", "year", "all", "week"})
      for (bool fallback : {true, false}) {
        Json plain = stats::listening_stats_json(plain_listening_stats(*c, period, fallback, kNow));
        EXPECT_EQ(stats::listening_stats_json(stats::listening_stats(*c, period, fallback, kNow)), plain)
            << when << ": " << period << " " << fallback;
        EXPECT_EQ(stats::listening_stats_json(stats::listening_stats(*c, period, fallback, kNow, kept ? kept : &cache)),
                  plain)
            << when << ": " << period << " " << fallback << ", kept";
      }
  }
  InZone berlin{"Europe/Berlin"};
  TestApp app;
  ReadCache cache;
  std::vector<int64_t> songs;
};
using stats_equivalence = Generated;

TEST_F(stats_equivalence, FiguresAreThoseOfThePlainQueriesAfterEachChange) {
  expect_plain_figures("generated");
  {
    // A play moves the listening counts only: the kept view stays in use.
    auto c = app.state().db.lock();
    stats::record_play(*c, songs[3], kNow - 100);
    stats::record_play(*c, songs[40], kNow - 50);
    c->prepare("UPDATE songs SET rating = 5, favorite = 1 WHERE id = ?1").bind_values(songs[7]).exec();
  }
  expect_plain_figures("after plays");
  {
    // Library changes: the view is read again.
    auto c = app.state().db.lock();
    c->prepare("UPDATE songs SET missing = 1 WHERE id = ?1").bind_values(songs[3]).exec();
    c->prepare("UPDATE songs SET missing = 0 WHERE missing = 1 AND id IN (SELECT song_id FROM play_history)").exec();
    c->exec("UPDATE albums SET artwork_path = '/art/zz.jpg' WHERE id = (SELECT min(id) FROM albums)");
    c->exec("UPDATE songs SET duration = duration + 1000 WHERE id % 2 = 0");
    c->prepare("DELETE FROM songs WHERE id = ?1").bind_values(songs[10]).exec();
    c->prepare("INSERT OR IGNORE INTO song_artists (song_id, artist_id) VALUES (?1, (SELECT max(id) FROM artists))")
        .bind_values(songs[12])
        .exec();
    c->exec("UPDATE song_composers SET source = 'tag'");
    const int64_t added = add_song(*c, {.title = "New", .album = "Album 1", .artists = {"Artist 9"}});
    c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)").bind_values(added, kNow - 5).exec();
  }
  expect_plain_figures("after library changes");
}

// The view built ahead on a connection of its own (as warming does at start-up
// and after each change of the library) serves the calls while the song facts
// stay as they were (plays, titles, years, names may change), and is not used
// once they change.
TEST_F(stats_equivalence, AViewBuiltAheadServesUntilTheLibraryChanges) {
  ReadCache& kept = app.state().read_cache;
  auto view_ahead = [&] {
    db::Connection side = open_database(app.state().db_path.string());
    stats::keep_library_view_ahead(app.state(), side);
    auto c = app.state().db.lock();
    std::optional<DataVersion> v = data_version_of(*c);
    return v ? kept.find<stats::LibraryView>(*v, stats::kLibraryViewKey) : nullptr;
  };
  std::shared_ptr<const stats::LibraryView> ahead = view_ahead();
  ASSERT_TRUE(ahead);
  EXPECT_EQ(stats::library_view(*app.state().db.lock(), &kept), ahead);
  expect_plain_figures("built ahead", &kept);
  {
    auto c = app.state().db.lock();
    stats::record_play(*c, songs[5], kNow - 30);
    EXPECT_EQ(stats::library_view(*c, &kept), ahead) << "a play leaves it in use";
    c->exec("UPDATE albums SET year = 1999");
    c->exec("UPDATE songs SET title = title || ' (live)', year = 2001 WHERE id % 2 = 1");
    c->exec("UPDATE artists SET name = name || '!' WHERE id = (SELECT min(id) FROM artists)");
    EXPECT_EQ(stats::library_view(*c, &kept), ahead) << "a change of no song fact leaves it in use";
  }
  expect_plain_figures("after changes of no song fact", &kept);
  {
    auto c = app.state().db.lock();
    c->exec("UPDATE songs SET duration = duration + 7 WHERE id % 3 = 0");
    c->exec("UPDATE albums SET artwork_path = NULL WHERE id = (SELECT max(id) FROM albums)");
    EXPECT_NE(stats::library_view(*c, &kept), ahead) << "a library change reads it again";
  }
  expect_plain_figures("after a library change", &kept);
  // Another change, then built ahead again before any call: in use, with the
  // figures still right.
  app.state().db.lock()->prepare("DELETE FROM song_artists WHERE song_id = ?1").bind_values(songs[20]).exec();
  ahead = view_ahead();
  ASSERT_TRUE(ahead);
  EXPECT_EQ(stats::library_view(*app.state().db.lock(), &kept), ahead);
  expect_plain_figures("built ahead after the change", &kept);
}

// After a change of one count of the song facts, the view is put together
// again from the part read anew and the others as kept: the figures stay those
// of the plain queries, whichever part changed, also when the songs' slots move
// under kept links (a song added before the others in the songs' read order, a
// song removed with its links).
TEST_F(stats_equivalence, AViewPutTogetherFromKeptPartsAfterAChangeOfOne) {
  struct Case {
    const char* what;
    const char* sql;
    bool songs, albums, links;  // which parts are read anew
  };
  const Case cases[] = {
      {"durations", "UPDATE songs SET duration = duration * 2 WHERE id % 3 = 1", true, false, false},
      {"missing marks", "UPDATE songs SET missing = 1 - missing WHERE id % 4 = 0", true, false, false},
      {"albums of songs", "UPDATE songs SET album_id = (SELECT max(id) FROM albums) WHERE id % 5 = 2", true, false,
       false},
      {"a song without links, first in the read order",
       "INSERT INTO songs (id, path, title, artist, date_added, duration) VALUES (100, '/new', 'New', 'X', 0, 9);\n"
       "INSERT INTO play_history (song_id, played_at) VALUES (100, 1712698000), (100, 1712697000)",
       true, false, false},
      {"covers", "UPDATE albums SET artwork_path = '/art/' || (id % 3) || '.jpg' WHERE id % 2 = 0", false, true, false},
      {"album names", "UPDATE albums SET name = name || ' (remaster)' WHERE id % 2 = 1", false, true, false},
      {"a removed album's songs",
       "UPDATE songs SET album_id = NULL WHERE album_id = (SELECT min(id) FROM albums);\n"
       "DELETE FROM albums WHERE id = (SELECT min(id) FROM albums)",
       true, true, false},
      {"artists", "DELETE FROM song_artists WHERE song_id % 2 = 0", false, false, true},
      {"composer sources",
       "UPDATE song_composers SET source = CASE source WHEN 'tag' THEN 'album_artist' ELSE 'tag' END", false, false,
       true},
      {"a song removed with its links", "DELETE FROM songs WHERE id = (SELECT song_id FROM song_artists LIMIT 1)", true,
       false, true},
  };
  ReadCache& kept = app.state().read_cache;
  expect_plain_figures("before", &kept);
  for (const Case& c : cases) {
    std::shared_ptr<const stats::LibraryView> before = stats::library_view(*app.state().db.lock(), &kept);
    app.state().db.lock()->exec(c.sql);
    std::shared_ptr<const stats::LibraryView> after = stats::library_view(*app.state().db.lock(), &kept);
    ASSERT_NE(after, before) << c.what;
    EXPECT_EQ(after->songs != before->songs, c.songs) << c.what;
    EXPECT_EQ(after->album_facts != before->album_facts, c.albums) << c.what;
    expect_plain_figures(std::string("after a change of ") + c.what, &kept);
  }
}

// Local dates, hours and weekdays as SQLite gives them, every ten minutes over
// the days of both clock changes of 2024 (and one ordinary day), in several zones:
// whole hours, half hours, 45 minutes, a half-hour change, south of the equator.
TEST(stats_local_clock, PartsAgreeWithSqliteAroundZoneChanges) {
  TempDir dir;
  db::Connection conn((dir.path() / "clock.db").string());
  struct Zone {
    const char* name;
    std::vector<int64_t> days;  // UTC days to walk, each from 00:00 UTC for 48 hours
  };
  const std::vector<Zone> zones = {
      {"Europe/Berlin", {19812, 20022, 19900}},
      {"America/St_Johns", {19791, 20029}},  // changes at half past a UTC hour
      {"Asia/Kathmandu", {19800}},
      {"Australia/Lord_Howe", {19818, 20000}},
      {"Pacific/Chatham", {19818, 19993}},
      {"UTC", {19800}},
  };
  auto sqlite_parts = [&](int64_t t) {
    auto st = conn.prepare(
        "SELECT strftime('%Y-%m-%d', ?1, 'unixepoch', 'localtime'), CAST(strftime('%H', ?1, 'unixepoch', 'localtime') "
        "AS INTEGER), CAST(strftime('%w', ?1, 'unixepoch', 'localtime') AS INTEGER)");
    st.bind_values(t);
    st.step();
    return std::tuple{st.get_text(0), st.get_i64(1), st.get_i64(2)};
  };
  for (const Zone& zone : zones) {
    InZone in(zone.name);
    for (int64_t day : zone.days) {
      std::vector<int64_t> times;
      for (int64_t t = day * kDay; t < (day + 2) * kDay; t += 600) times.push_back(t);
      for (bool reversed : {false, true}) {
        if (reversed) std::reverse(times.begin(), times.end());
        stats::LocalClock clock(conn);
        for (int64_t t : times) {
          const stats::LocalParts p = clock.parts(t);
          EXPECT_EQ(std::tuple(stats::day_label(p.day), int64_t{p.hour}, int64_t{p.weekday}), sqlite_parts(t))
              << zone.name << " at " << t << (reversed ? " (backwards)" : "");
        }
      }
    }
  }
}

}  // namespace
