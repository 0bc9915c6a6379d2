/*
 * Builds a complete ListeningStats from SQL on the caller's connection, reading and never writing.
 * The start of the period is worked out once and bound to the period queries, while the forgotten
 * list counts back from `now` instead. Artists, composers and albums pass through one shared row
 * reader; songs are first ranked by id and then loaded as full rows. Dates and hours come from
 * SQLite's 'localtime', so the process's TZ must be set before a call.
 */
#pragma once
// The listening statistics read the plain way: one grouped query per figure over
// the play history joined with the songs, as the figures are defined. Ties that
// the definitions leave to the database are broken by id, as the program does.
// The fast paths are compared with this.
#include <map>
#include <string>

#include "lib/db.hpp"
#include "stats/listening_stats.hpp"

namespace orvanta::test {

// The query must select id, name, count and artwork path in that order, and take the period's
// start as ?1 and the row limit as ?2. Rows are kept in the order they arrive, so ranking and
// tie-breaking belong in the SQL.
inline std::vector<stats::TopItem> plain_top_items(db::Connection& c, const std::string& sql, int64_t since) {
  auto st = c.prepare(sql);
  st.bind_values(since, int64_t{10});
  std::vector<stats::TopItem> out;
  while (st.step()) out.push_back({st.get_i64(0), st.get_text(1), st.get_i64(2), st.opt_text(3)});
  return out;
}

inline stats::ListeningStats plain_listening_stats(db::Connection& c, const std::string& period, bool fallback,
                                                   int64_t now) {
  stats::ListeningStats out;
  out.period = period;
  const int64_t since = stats::period_start(period, now);
  // An exact match: "MONTH" or "week" gets monthly buckets.
  const bool by_day = period == "month";
  out.bucket = by_day ? "day" : "month";
  {
    // An aggregate without GROUP BY yields one row even for an empty history, so the result of
    // step() needs no check; COALESCE turns the NULL sum of that case into 0.
    auto st = c.prepare(
        "SELECT COUNT(*), COALESCE(SUM(s.duration), 0), COUNT(DISTINCT h.song_id),\n"
        "       COUNT(DISTINCT date(h.played_at, 'unixepoch', 'localtime'))\n"
        "FROM play_history h JOIN songs s ON s.id = h.song_id WHERE h.played_at >= ?1");
    st.bind_values(since);
    st.step();
    out.plays = st.get_i64(0);
    out.seconds = st.get_f64(1);
    out.songs = st.get_i64(2);
    out.active_days = st.get_i64(3);
  }
  std::map<std::string, std::pair<int64_t, double>> buckets;
  {
    // The format has to spell labels exactly as calendar_labels does, because the timeline finds
    // its buckets by text. Only buckets with plays appear here.
    auto st = c.prepare(std::string("SELECT strftime('") + (by_day ? "%Y-%m-%d" : "%Y-%m") +
                        "', h.played_at, 'unixepoch', 'localtime'), COUNT(*), COALESCE(SUM(s.duration), 0)\n"
                        "FROM play_history h JOIN songs s ON s.id = h.song_id WHERE h.played_at >= ?1 GROUP BY 1");
    st.bind_values(since);
    while (st.step()) buckets[st.get_text(0)] = {st.get_i64(1), st.get_f64(2)};
  }
  int64_t start = since;
  // Without a positive start the timeline begins at the earliest play. MIN over no rows is NULL,
  // and then it begins at `now`, which leaves a single point.
  if (since <= 0) {
    auto st = c.prepare("SELECT MIN(played_at) FROM play_history WHERE played_at >= ?1");
    st.bind_values(since);
    st.step();
    start = st.is_null(0) ? now : st.get_i64(0);
  }
  for (const std::string& label : stats::calendar_labels(c, by_day, start, now)) {
    auto it = buckets.find(label);
    out.timeline.push_back(
        {label, it == buckets.end() ? 0 : it->second.first, it == buckets.end() ? 0.0 : it->second.second});
  }
  {
    auto st = c.prepare(
        "SELECT h.song_id, COUNT(*) AS n FROM play_history h JOIN songs s ON s.id = h.song_id\n"
        "WHERE h.played_at >= ?1 AND s.missing = 0 GROUP BY h.song_id ORDER BY n DESC, MAX(h.played_at) DESC, "
        "h.song_id LIMIT ?2");
    st.bind_values(since, int64_t{10});
    std::vector<int64_t> ids, counts;
    while (st.step()) {
      ids.push_back(st.get_i64(0));
      counts.push_back(st.get_i64(1));
    }
    // Pairing by index needs songs_by_ids to give one song per id, in the order asked.
    std::vector<library::Song> songs = library::songs_by_ids(c, ids);
    for (size_t i = 0; i < songs.size(); ++i) out.top_songs.emplace_back(songs[i], counts[i]);
  }
  // A play counts once for each artist of its song. MAX takes the last cover path in text order,
  // so "/art/red.jpg" wins over "/art/blue.jpg"; the LEFT JOIN keeps songs without an album.
  out.top_artists = plain_top_items(
      c,
      "SELECT ar.id, ar.name, COUNT(*) AS n, MAX(al.artwork_path)\n"
      "FROM play_history h JOIN song_artists sa ON sa.song_id = h.song_id JOIN artists ar ON ar.id = sa.artist_id\n"
      "JOIN songs s ON s.id = h.song_id LEFT JOIN albums al ON al.id = s.album_id\n"
      "WHERE h.played_at >= ?1 GROUP BY ar.id ORDER BY n DESC, ar.id LIMIT ?2",
      since);
  // Without the fallback only links with source 'tag' join, so a composer known just from the
  // album artist gets no row.
  out.top_composers =
      plain_top_items(c,
                      std::string("SELECT c.id, c.name, COUNT(*) AS n, MAX(al.artwork_path)\n"
                                  "FROM play_history h JOIN song_composers sc ON sc.song_id = h.song_id") +
                          (fallback ? "" : " AND sc.source = 'tag'") +
                          " JOIN composers c ON c.id = sc.composer_id\n"
                          "JOIN songs s ON s.id = h.song_id LEFT JOIN albums al ON al.id = s.album_id\n"
                          "WHERE h.played_at >= ?1 GROUP BY c.id ORDER BY n DESC, c.id LIMIT ?2",
                      since);
  // The inner join drops plays of songs without an album.
  out.top_albums =
      plain_top_items(c,
                      "SELECT al.id, al.name, COUNT(*) AS n, al.artwork_path\n"
                      "FROM play_history h JOIN songs s ON s.id = h.song_id JOIN albums al ON al.id = s.album_id\n"
                      "WHERE h.played_at >= ?1 GROUP BY al.id ORDER BY n DESC, al.id LIMIT ?2",
                      since);
  {
    // %w numbers the days from Sunday as 0. Both parts are text until cast, and they index the
    // heatmap directly.
    auto st = c.prepare(
        "SELECT CAST(strftime('%w', played_at, 'unixepoch', 'localtime') AS INTEGER),\n"
        "       CAST(strftime('%H', played_at, 'unixepoch', 'localtime') AS INTEGER), COUNT(*)\n"
        "FROM play_history WHERE played_at >= ?1 GROUP BY 1, 2");
    st.bind_values(since);
    while (st.step()) {
      const int64_t day = st.get_i64(0), hour = st.get_i64(1);
      if (day >= 0 && day < 7 && hour >= 0 && hour < 24)
        out.heatmap[static_cast<size_t>(day)][static_cast<size_t>(hour)] = st.get_i64(2);
    }
  }
  {
    auto st = c.prepare(
        "SELECT id FROM songs NOT INDEXED WHERE missing = 0 AND (favorite = 1 OR rating >= 4)\n"
        "AND (last_played IS NULL OR last_played < ?1) ORDER BY play_count DESC, rating DESC, id LIMIT 20");
    // 365 days of 86400 seconds, whatever the period. The comparison is strict, so a song last
    // played exactly that long ago is not yet forgotten.
    st.bind_values(now - 31536000);
    std::vector<int64_t> ids;
    while (st.step()) ids.push_back(st.get_i64(0));
    out.forgotten = library::songs_by_ids(c, ids);
  }
  return out;
}

}  // namespace orvanta::test
