// Listening statistics: local-time buckets across a month boundary and both
// daylight-saving changes, the top lists, forgotten favourites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "lib/read_cache.hpp"
#include "lib/settings.hpp"
#include "playlists/song_rows.hpp"
#include "stats/listening_stats.hpp"
#include "stats/local_clock.hpp"
#include "stats/plain_stats.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Runs each test in Berlin time (SQLite's 'localtime' follows TZ).
class InBerlin : public ::testing::Test {
 protected:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. tzset
  // makes the C library take up the new zone.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  // A TZ that was unset is removed again rather than set to an empty string, which would name a
  // zone of its own.
  void TearDown() override {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // Adds a history row and nothing else: the song's play_count and last_played stay as they were.
  // It takes the connection itself, so the tests close the block holding theirs before calling it.
  void play(int64_t song, int64_t at) {
    auto c = app.state().db.lock();
    c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)").bind_values(song, at).exec();
  }
  // Calls the statistics directly rather than through the command, so that a test can fix `now`.
  // The composer fallback is on and no view is kept.
  stats::ListeningStats run(const std::string& period, int64_t now) {
    auto c = app.state().db.lock();
    return stats::listening_stats(*c, period, true, now);
  }
  TestApp app;

 private:
  // Has a meaning only while had_ is true.
  std::string saved_;
  bool had_ = false;
};
using stats_in_berlin = InBerlin;

// 2024-04-09 23:30 CEST: 30 days earlier is 23:30 on 2024-03-10 (CET), so stepping
// whole days of seconds from there would jump over 2024-03-31, a 23-hour day.
constexpr int64_t kNow = 1712698200;
constexpr int64_t kMar31_0130 = 1711845000;   // CET, before the clocks go forward
constexpr int64_t kMar31_0330 = 1711848600;   // CEST, after
constexpr int64_t kMar31_2350 = 1711921800;   // still March locally, 21:50 UTC
constexpr int64_t kApr01_0010 = 1711923000;   // April locally, March 31 in UTC
constexpr int64_t kOct29_0230a = 1698539400;  // 02:30 CEST, the first of the repeated hour
constexpr int64_t kOct29_0230b = 1698543000;  // 02:30 CET, the second

TEST_F(stats_in_berlin, DailyTimelineKeepsEveryLocalDateAcrossTheClockChange) {
  int64_t song;
  {
    auto c = app.state().db.lock();
    song = add_song(*c, {.duration = 100});
  }
  // The October play lies before the month's start, so four of the five count: 4 x 100 = 400
  // seconds, on two local dates.
  for (int64_t t : {kMar31_0130, kMar31_0330, kMar31_2350, kApr01_0010, kOct29_0230a}) play(song, t);
  stats::ListeningStats s = run("month", kNow);
  EXPECT_EQ(s.bucket, "day");
  EXPECT_EQ(s.plays, 4);
  EXPECT_DOUBLE_EQ(s.seconds, 400);
  EXPECT_EQ(s.songs, 1);
  EXPECT_EQ(s.active_days, 2);
  // March 10 to 31 gives 22 labels and April 1 to 9 gives 9, which puts March 31 at index 21.
  ASSERT_EQ(s.timeline.size(), 31u);
  EXPECT_EQ(s.timeline.front().label, "2024-03-10");
  EXPECT_EQ(s.timeline.back().label, "2024-04-09");
  // Year-month-day labels sort as text in date order, and the strict comparison also rules out a
  // date listed twice.
  for (size_t i = 1; i < s.timeline.size(); ++i) EXPECT_LT(s.timeline[i - 1].label, s.timeline[i].label);
  EXPECT_EQ(s.timeline[21].label, "2024-03-31");
  EXPECT_EQ(s.timeline[21].plays, 3);
  EXPECT_DOUBLE_EQ(s.timeline[21].seconds, 300);
  EXPECT_EQ(s.timeline[22].label, "2024-04-01");
  EXPECT_EQ(s.timeline[22].plays, 1);
  EXPECT_EQ(s.timeline[0].plays, 0);
  // Sunday 01:xx, 03:xx and 23:xx; Monday 00:xx.
  EXPECT_EQ(s.heatmap[0][1], 1);
  // The hour from 02:00 to 03:00 does not exist on this Sunday, as the clocks jump over it.
  EXPECT_EQ(s.heatmap[0][2], 0);
  EXPECT_EQ(s.heatmap[0][3], 1);
  EXPECT_EQ(s.heatmap[0][23], 1);
  EXPECT_EQ(s.heatmap[1][0], 1);
}

TEST_F(stats_in_berlin, MonthlyTimelineFollowsLocalMonths) {
  int64_t song;
  {
    auto c = app.state().db.lock();
    song = add_song(*c, {.duration = 60});
  }
  for (int64_t t : {kMar31_0130, kMar31_0330, kMar31_2350, kApr01_0010, kOct29_0230a, kOct29_0230b}) play(song, t);
  stats::ListeningStats s = run("year", kNow);
  EXPECT_EQ(s.bucket, "month");
  // April 2023 to April 2024, both ends included.
  ASSERT_EQ(s.timeline.size(), 13u);
  EXPECT_EQ(s.timeline.front().label, "2023-04");
  EXPECT_EQ(s.timeline.back().label, "2024-04");
  std::map<std::string, int64_t> plays;
  for (const auto& p : s.timeline) plays[p.label] = p.plays;
  // March takes the play at 23:50 local time and April the one at 00:10, though both fall on March
  // 31 in UTC.
  EXPECT_EQ(plays["2023-10"], 2);
  EXPECT_EQ(plays["2024-03"], 3);
  EXPECT_EQ(plays["2024-04"], 1);
  EXPECT_EQ(plays["2023-11"], 0);
  EXPECT_EQ(s.heatmap[0][2], 2);  // both 02:30s of the repeated hour
  // October 29, March 31 and April 1; the two October plays are an hour apart on the same date.
  EXPECT_EQ(s.active_days, 3);
}

TEST_F(stats_in_berlin, AllTimeStartsAtTheFirstPlayAndAnEmptyHistoryHasOnePoint) {
  // An unknown period keeps its name in the result but is counted as all time in months. With no
  // plays the timeline holds just the month of `now`.
  stats::ListeningStats empty = run("week", kNow);
  EXPECT_EQ(empty.period, "week");
  EXPECT_EQ(empty.bucket, "month");
  EXPECT_EQ(empty.plays, 0);
  ASSERT_EQ(empty.timeline.size(), 1u);
  EXPECT_EQ(empty.timeline[0].label, "2024-04");
  for (const auto& row : empty.heatmap)
    for (int64_t n : row) EXPECT_EQ(n, 0);
  EXPECT_TRUE(empty.top_songs.empty() && empty.top_artists.empty() && empty.top_albums.empty());

  int64_t song;
  {
    auto c = app.state().db.lock();
    song = add_song(*c, {});
  }
  play(song, kOct29_0230b);
  // Period names are case-sensitive, so this is all time and not the last 30 days: October 2023 to
  // April 2024 makes seven months.
  stats::ListeningStats all = run("MONTH", kNow);
  EXPECT_EQ(all.bucket, "month");
  ASSERT_EQ(all.timeline.size(), 7u);
  EXPECT_EQ(all.timeline[0].label, "2023-10");
}

TEST(stats_local_clock, CivilDates) {
  EXPECT_EQ(stats::day_label(0), "1970-01-01");
  EXPECT_EQ(stats::day_label(19813), "2024-03-31");
  // 2000 is a leap year although it ends a century, as it divides by 400.
  EXPECT_EQ(stats::day_label(11016), "2000-02-29");
  EXPECT_EQ(stats::month_label(-1), "1969-12");
  // One second before the epoch must round down to day -1, hour 23; division that truncates
  // towards zero would give day 0.
  stats::LocalParts p = stats::parts_of_local_seconds(-1);
  EXPECT_EQ(p.day, -1);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.weekday, 3);  // 1969-12-31 was a Wednesday
}

// A small library whose totals can be worked out by hand. Its times are set back from the real
// clock, because the command under test is given no `now`.
class Figures : public ::testing::Test {
 protected:
  void SetUp() override {
    const int64_t now = db::now_seconds();
    auto c = app.state().db.lock();
    a = add_song(*c, {.title = "A",
                      .album = "Red",
                      .album_artwork = "/art/red.jpg",
                      .duration = 100,
                      .artists = {"Ann", "Bob"},
                      .composers = {{"Bach", "tag"}}});
    b = add_song(*c, {.title = "B",
                      .album = "Blue",
                      .album_artwork = "/art/blue.jpg",
                      .duration = 10,
                      .artists = {"Bob"},
                      .composers = {{"Cage", "album_artist"}}});
    // Shares the album Red with A, so that album gathers 2 + 3 plays. Being marked missing keeps
    // the song out of some lists but not out of the totals.
    gone = add_song(*c, {.title = "Gone", .album = "Red", .duration = 1000, .missing = 1, .artists = {"Cy"}});
    // Two songs that belong among the forgotten: this one has no last play at all, the next was
    // last played 400 days ago.
    fav = add_song(*c, {.title = "Fav", .play_count = 9, .favorite = 1});
    rated = add_song(*c, {.title = "Rated", .play_count = 3, .last_played = now - 400 * 86400, .rating = 4});
    // Three that just fail the forgotten list: rated below 4, played ten seconds ago, and missing.
    add_song(*c, {.title = "Three", .rating = 3});
    add_song(*c, {.title = "Recent", .last_played = now - 10, .favorite = 1});
    add_song(*c, {.title = "GoneFav", .favorite = 1, .missing = 1});
    // Writes history rows only, so A and B keep a play_count of 0 and no last_played; a later test
    // relies on that for B.
    auto ins = [&](int64_t song, int64_t at) {
      c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)").bind_values(song, at).exec();
    };
    // A and B twice each (B more recently), the missing song three times.
    ins(a, now - 500);
    ins(a, now - 400);
    ins(b, now - 300);
    ins(b, now - 200);
    for (int i = 0; i < 3; ++i) ins(gone, now - 100 + i);
  }
  // Goes through the command, so its settings lookup and JSON form are tested too. A failed call
  // is reported, yet its error value is still returned.
  Json stats(const std::string& period = "all") {
    auto [ok, s] = app.call("listening_stats", {{"period", period}});
    EXPECT_TRUE(ok) << s;
    return s;
  }
  // Keeps the order of the list, so comparing the names also checks the ranking.
  static std::vector<std::string> names(const Json& items, const char* key = "name") {
    std::vector<std::string> out;
    for (const Json& i : items) out.push_back(i[key]);
    return out;
  }
  TestApp app;
  int64_t a = 0, b = 0, gone = 0, fav = 0, rated = 0;
};
using stats_figures = Figures;

TEST_F(stats_figures, TopListsAndTotals) {
  Json s = stats();
  // Collected in iteration order: the comparison fixes the order of the keys as well as their
  // names.
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"period", "plays", "seconds", "songs", "activeDays", "bucket", "timeline",
                                      "topSongs", "topArtists", "topComposers", "topAlbums", "heatmap", "forgotten"}));
  // 2 + 2 + 3 plays, and 2 x 100 + 2 x 10 + 3 x 1000 = 3220 seconds.
  EXPECT_EQ(s["plays"], 7);
  EXPECT_EQ(s["seconds"], 3220.0);
  EXPECT_EQ(s["songs"], 3);
  // The missing song is left out of the top songs only; ties go to the more recent.
  ASSERT_EQ(s["topSongs"].size(), 2u);
  // Both have two plays; B's last was 200 seconds ago, A's 400.
  EXPECT_EQ(s["topSongs"][0]["song"]["title"], "B");
  EXPECT_EQ(s["topSongs"][0]["plays"], 2);
  EXPECT_EQ(s["topSongs"][1]["song"]["title"], "A");
  // The id is taken from the result itself, since it is not known beforehand. Bob is credited on
  // both A and B, hence four plays, and the later of the two cover paths in text order is shown.
  EXPECT_EQ(s["topArtists"][0], Json::parse(R"({"id":)" + s["topArtists"][0]["id"].dump() +
                                            R"(,"name":"Bob","plays":4,"artworkPath":"/art/red.jpg"})"));
  // Four, three and two plays; Cy's come from the missing song.
  EXPECT_EQ(names(s["topArtists"]), (std::vector<std::string>{"Bob", "Cy", "Ann"}));
  EXPECT_EQ(names(s["topAlbums"]), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(s["topAlbums"][0]["plays"], 5);
  EXPECT_EQ(s["topAlbums"][0]["artworkPath"], "/art/red.jpg");
  // A tie at two plays each, settled by the lower id. Cage is linked through the album artist only
  // and is here because the fallback is on.
  EXPECT_EQ(names(s["topComposers"]), (std::vector<std::string>{"Bach", "Cage"}));
  EXPECT_EQ(s["heatmap"].size(), 7u);
  EXPECT_EQ(s["heatmap"][0].size(), 24u);
  // Favourite or rated 4+, present, not played within a year; by play count.
  EXPECT_EQ(names(s["forgotten"], "title"), (std::vector<std::string>{"Fav", "Rated"}));
}

// Every period, with and without the composer fallback and with the library
// view kept or read afresh, gives what the plain grouped queries give.
TEST_F(stats_figures, FiguresAreThoseOfThePlainQueries) {
  // Read once and handed to both sides, so that the two calculations cover the same window.
  const int64_t now = db::now_seconds();
  auto c = app.state().db.lock();
  // Outside the month but inside the year, so the periods differ in their figures. last_played is
  // not touched, and the song stays among the forgotten.
  c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)")
      .bind_values(rated, now - 200 * 86400)
      .exec();
  // Shared by all the rounds, so later ones can use the view an earlier one left.
  ReadCache cache;
  for (const char* period : {"month", "year", "all"})
    for (bool fallback : {true, false}) {
      Json plain = stats::listening_stats_json(plain_listening_stats(*c, period, fallback, now));
      EXPECT_EQ(stats::listening_stats_json(stats::listening_stats(*c, period, fallback, now)), plain)
          << period << " " << fallback;
      EXPECT_EQ(stats::listening_stats_json(stats::listening_stats(*c, period, fallback, now, &cache)), plain)
          << period << " " << fallback << " kept";
      // Keeps the comparison from passing on two empty lists.
      EXPECT_FALSE(plain["forgotten"].empty());
    }
}

TEST_F(stats_figures, ComposersFromTheAlbumArtistCountOnlyWithTheFallback) {
  {
    auto c = app.state().db.lock();
    // Settings are stored as text; the command picks this one up on its next call.
    set_setting(*c, "composer_fallback", "false");
  }
  EXPECT_EQ(names(stats()["topComposers"]), (std::vector<std::string>{"Bach"}));
}

TEST_F(stats_figures, PlayedRecordsCountTimeAndHistoryTogether) {
  // Starting from a play_count of 9 and no last play, two calls give 11, a time, and two history
  // rows.
  ASSERT_TRUE(app.call("played", {{"songId", fav}}).first);
  ASSERT_TRUE(app.call("played", {{"songId", fav}}).first);
  // Returns the play count, whether a last play is set (1 or 0), and the number of history rows.
  // ?1 appears twice but is bound once.
  auto count = [&](int64_t song) {
    auto c = app.state().db.lock();
    auto st = c->prepare(
        "SELECT play_count, last_played IS NOT NULL, (SELECT COUNT(*) FROM play_history WHERE song_id = ?1) "
        "FROM songs WHERE id = ?1");
    st.bind_values(song);
    st.step();
    return std::tuple{st.get_i64(0), st.get_i64(1), st.get_i64(2)};
  };
  EXPECT_EQ(count(fav), std::make_tuple(11, 1, 2));
  // No song has this id, so the history row breaks its foreign key, and the database's message
  // reaches the caller unchanged.
  EXPECT_EQ(app.call("played", {{"songId", 9999}}).second, "FOREIGN KEY constraint failed");
  // A history insert that fails takes the count and time with it.
  {
    auto c = app.state().db.lock();
    // A temporary trigger exists only on the connection that made it, so it is created on the
    // app's own, the one the command writes through.
    c->exec("CREATE TEMP TRIGGER no_history BEFORE INSERT ON play_history BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  EXPECT_EQ(app.call("played", {{"songId", b}}).second, "disk full");
  // Still no count and no time: the two rows are those from SetUp.
  EXPECT_EQ(count(b), std::make_tuple(0, 0, 2));
}

TEST_F(stats_figures, RatingsAndFavourites) {
  struct Rate {
    int64_t stars, stored;
  };
  // Stars are held to the range 0 to 5: 7 is stored as 5 and -2 as 0.
  for (Rate r : {Rate{7, 5}, Rate{-2, 0}, Rate{3, 3}, Rate{0, 0}}) {
    ASSERT_TRUE(app.call("rate_song", {{"songId", a}, {"stars", r.stars}}).first);
    auto c = app.state().db.lock();
    auto st = c->prepare("SELECT rating FROM songs WHERE id = ?1");
    st.bind_values(a);
    st.step();
    EXPECT_EQ(st.get_i64(0), r.stored) << r.stars;
  }
  // Rating an unknown song changes no row and still succeeds with null. The toggle further down
  // has to answer with the new state, so for an unknown song it fails.
  EXPECT_EQ(app.call("rate_song", {{"songId", 9999}, {"stars", 1}}), std::make_pair(true, Json(nullptr)));
  EXPECT_FALSE(app.call("rate_song", {{"songId", a}}).first);

  // Switched on and off again, so A is absent from the favourites listed below.
  EXPECT_EQ(app.call("favorite_toggle", {{"songId", a}}), std::make_pair(true, Json(true)));
  EXPECT_EQ(app.call("favorite_toggle", {{"songId", a}}), std::make_pair(true, Json(false)));
  EXPECT_EQ(app.call("favorite_toggle", {{"songId", 9999}}).second, "Query returned no rows");

  {
    auto c = app.state().db.lock();
    // The lower-case title shows that sorting ignores case: by bytes, "apple" would come after
    // "Fav" and "Recent".
    add_song(*c, {.title = "apple", .favorite = 1});
  }
  auto [ok, favs] = app.call("favorite_songs");
  ASSERT_TRUE(ok) << favs;
  // GoneFav is a favourite too, but missing songs are left out.
  EXPECT_EQ(names(favs, "title"), (std::vector<std::string>{"apple", "Fav", "Recent"}));
}

}  // namespace
