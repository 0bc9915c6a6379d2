/*
 * Gathers one period's figures from a single tally of its plays. The period fixes a start time and
 * a bucket size, and the plays are counted into slots of the library view, so the top lists need
 * that same view beside the tally. The timeline lays the daily counts over calendar labels from
 * SQLite, while the forgotten songs are read apart from the tally.
 */
#include "stats/listening_stats.hpp"

#include <string>
#include <unordered_map>

#include "stats/forgotten.hpp"
#include "stats/library_view.hpp"
#include "stats/local_clock.hpp"
#include "stats/period_tally.hpp"
#include "stats/top_lists.hpp"

namespace orvanta::stats {

int64_t period_start(const std::string& period, int64_t now) {
  if (period == "month") return now - 2592000;
  if (period == "year") return now - 31536000;
  // Zero also tells listening_stats to begin the timeline at the first play.
  return 0;
}

std::vector<std::string> calendar_labels(db::Connection& conn, bool by_day, int64_t start, int64_t now) {
  // The month form steps from the first of the month: a month added to 31 January would land in
  // early March and skip February's label. The outer WHERE drops the seed row when the start is
  // later than now, which leaves no labels.
  auto st = conn.prepare(
      by_day ? "WITH RECURSIVE t(d) AS (SELECT date(?1, 'unixepoch', 'localtime')\n"
               "  UNION ALL SELECT date(d, '+1 day') FROM t WHERE d < date(?2, 'unixepoch', 'localtime'))\n"
               "SELECT d FROM t WHERE d <= date(?2, 'unixepoch', 'localtime')"
             : "WITH RECURSIVE t(d) AS (SELECT date(?1, 'unixepoch', 'localtime', 'start of month')\n"
               "  UNION ALL SELECT date(d, '+1 month') FROM t\n"
               "  WHERE d < date(?2, 'unixepoch', 'localtime', 'start of month'))\n"
               "SELECT strftime('%Y-%m', d) FROM t WHERE d <= date(?2, 'unixepoch', 'localtime', 'start of month')");
  st.bind_values(start, now);
  std::vector<std::string> labels;
  while (st.step())
    if (!st.is_null(0)) labels.push_back(st.get_text(0));
  return labels;
}

ListeningStats listening_stats(db::Connection& conn, const std::string& period, bool composer_fallback, int64_t now,
                               ReadCache* cache) {
  ListeningStats out;
  out.period = period;
  const int64_t since = period_start(period, now);
  const bool by_day = period == "month";
  out.bucket = by_day ? "day" : "month";

  const std::shared_ptr<const LibraryView> view = library_view(conn, cache);
  const PeriodTally tally = tally_plays(conn, *view, since);
  out.plays = tally.plays;
  out.seconds = tally.seconds;
  out.songs = static_cast<int64_t>(tally.played.size());
  out.active_days = static_cast<int64_t>(tally.per_day.size());
  out.heatmap = tally.heatmap;

  // Timeline: every bucket label of the calendar, with the plays that fell in it.
  std::unordered_map<std::string, DayTally> per_label;
  for (const auto& [day, t] : tally.per_day) {
    // The text is the join key, so it must be spelled as calendar_labels spells it; by month,
    // 2024-03-01 and 2024-03-09 both add to "2024-03".
    DayTally& l = per_label[by_day ? day_label(day) : month_label(day)];
    l.plays += t.plays;
    l.seconds += t.seconds;
  }
  // All time without a play starts at now and gives one empty bucket.
  const int64_t start = since > 0 ? since : tally.first_play.value_or(now);
  for (std::string& label : calendar_labels(conn, by_day, start, now)) {
    auto it = per_label.find(label);
    // The lookup comes first because the label is moved from here.
    TimelinePoint point{std::move(label), 0, 0.0};
    if (it != per_label.end()) {
      point.plays = it->second.plays;
      point.seconds = it->second.seconds;
    }
    out.timeline.push_back(std::move(point));
  }

  out.top_songs = top_songs(conn, *view, tally);
  out.top_artists = top_people(conn, view->artists, false, "SELECT name FROM artists WHERE id = ?1", *view, tally);
  out.top_composers =
      top_people(conn, view->composers, !composer_fallback, "SELECT name FROM composers WHERE id = ?1", *view, tally);
  out.top_albums = top_albums(*view, tally);
  // Well-liked songs not played for a year, whatever the period.
  out.forgotten = forgotten_favourites(conn, now - 31536000);
  return out;
}

}  // namespace orvanta::stats
