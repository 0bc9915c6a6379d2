#include "stats/listening_stats.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "stats/forgotten.hpp"
#include "stats/local_clock.hpp"
#include "stats/play_reads.hpp"
#include "stats/song_table.hpp"
#include "stats/top_lists.hpp"

namespace orvanta::stats {

namespace {

struct DayTally {
  int64_t plays = 0;
  double seconds = 0;
};

}  // namespace

int64_t period_start(const std::string& period, int64_t now) {
  if (period == "month") return now - 2592000;
  if (period == "year") return now - 31536000;
  return 0;
}

std::vector<std::string> calendar_labels(db::Connection& conn, bool by_day, int64_t start, int64_t now) {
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
                               SongReading reading) {
  ListeningStats out;
  out.period = period;
  const int64_t since = period_start(period, now);
  const bool by_day = period == "month";
  out.bucket = by_day ? "day" : "month";

  const int64_t forgotten_cutoff = now - 31536000;
  const std::vector<Play> raw = read_raw_plays(conn, since, period == "month");
  // A month's plays touch few songs: only those are read, and the forgotten
  // favourites come from their own index. Otherwise one pass over every song.
  const std::optional<std::vector<int64_t>> few =
      reading == SongReading::every_song ? std::nullopt : few_played_songs(conn, raw, reading == SongReading::played_only);
  const SongTable songs = few ? SongTable(conn, *few) : SongTable(conn, forgotten_cutoff);
  Plays read = slot_plays(raw, songs);
  const std::vector<Play>& plays = read.plays;  // from here on, a play's song is its slot in the table
  const LocalClock clock = LocalClock::for_hours(conn, std::move(read.hours));

  std::vector<SongTally> per_song(songs.size());
  std::unordered_map<int64_t, DayTally> per_day;
  int64_t first_play = now;
  bool any = false;
  int64_t last_day = 0;
  DayTally* day_tally = nullptr;
  for (const Play& p : plays) {
    const double duration = songs.info(static_cast<size_t>(p.song)).duration;
    SongTally& t = per_song[static_cast<size_t>(p.song)];
    if (t.plays++ == 0) ++out.songs;
    t.last = std::max(t.last, p.at);
    const LocalParts parts = clock.parts(p.at);
    if (!day_tally || parts.day != last_day) {
      day_tally = &per_day[parts.day];
      last_day = parts.day;
    }
    ++day_tally->plays;
    day_tally->seconds += duration;
    if (parts.weekday >= 0 && parts.weekday < 7 && parts.hour >= 0 && parts.hour < 24)
      ++out.heatmap[parts.weekday][parts.hour];
    out.seconds += duration;
    first_play = any ? std::min(first_play, p.at) : p.at;
    any = true;
  }
  out.plays = static_cast<int64_t>(plays.size());
  out.active_days = static_cast<int64_t>(per_day.size());

  // Timeline: every bucket label of the calendar, with the plays that fell in it.
  std::unordered_map<std::string, DayTally> per_label;
  for (const auto& [day, t] : per_day) {
    DayTally& l = per_label[by_day ? day_label(day) : month_label(day)];
    l.plays += t.plays;
    l.seconds += t.seconds;
  }
  const int64_t start = since > 0 ? since : (any ? first_play : now);
  for (std::string& label : calendar_labels(conn, by_day, start, now)) {
    auto it = per_label.find(label);
    TimelinePoint point{std::move(label), 0, 0.0};
    if (it != per_label.end()) {
      point.plays = it->second.plays;
      point.seconds = it->second.seconds;
    }
    out.timeline.push_back(std::move(point));
  }

  // Top songs: present songs only; equal counts go to the more recently played.
  {
    struct Ranked {
      int64_t id;
      SongTally t;
    };
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < per_song.size(); ++i)
      if (per_song[i].plays > 0 && !songs.info(i).missing) ranked.push_back({songs.id(i), per_song[i]});
    auto better = [](const Ranked& a, const Ranked& b) {
      if (a.t.plays != b.t.plays) return a.t.plays > b.t.plays;
      if (a.t.last != b.t.last) return a.t.last > b.t.last;
      return a.id < b.id;
    };
    size_t n = std::min<size_t>(10, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end(), better);
    ranked.resize(n);
    std::vector<int64_t> ids;
    for (const Ranked& r : ranked) ids.push_back(r.id);
    std::vector<library::Song> top = library::songs_by_ids(conn, ids);
    for (size_t i = 0; i < top.size() && i < ranked.size(); ++i) out.top_songs.emplace_back(top[i], ranked[i].t.plays);
  }

  const Albums albums = read_albums(conn, songs, few.has_value());
  out.top_artists = top_people(conn, "SELECT song_id, artist_id FROM song_artists",
                               "SELECT name FROM artists WHERE id = ?1", per_song, songs, albums, few);
  out.top_composers = top_people(conn,
                                 composer_fallback ? "SELECT song_id, composer_id FROM song_composers"
                                                   : "SELECT song_id, composer_id FROM song_composers WHERE source = 'tag'",
                                 "SELECT name FROM composers WHERE id = ?1", per_song, songs, albums, few);
  out.top_albums = top_albums(per_song, songs, albums);

  // Forgotten: well-liked present songs not played for a year, whatever the period.
  out.forgotten = pick_forgotten(conn, few ? forgotten_songs(conn, forgotten_cutoff) : songs.forgotten());
  return out;
}

}  // namespace orvanta::stats
