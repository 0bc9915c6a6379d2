#include "stats/listening_stats.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "stats/local_clock.hpp"

namespace orvanta::stats {

namespace {

struct SongInfo {
  double duration = 0;
  bool missing = false;
  std::optional<int64_t> album_id;
  bool well_liked = false;  // a favourite, or rated 4 or more
  int64_t play_count = 0;
  int64_t rating = 0;
  std::optional<int64_t> last_played;
};

struct AlbumInfo {
  std::string name;
  std::optional<std::string> artwork;
};

struct SongTally {
  int64_t plays = 0;
  int64_t last = 0;
};

struct DayTally {
  int64_t plays = 0;
  double seconds = 0;
};

struct Play {
  int64_t song;
  int64_t at;
};

// The plays of the period. Counted per song and per day first and joined to the
// library afterwards, so no statement has to join or sort a million rows.
std::vector<Play> read_plays(db::Connection& conn, int64_t since, bool recent_only) {
  // The time index pays for a month of plays; for a year or more, its walk through
  // the table costs several times one straight pass, which the unary + asks for.
  auto st = conn.prepare(recent_only ? "SELECT song_id, played_at FROM play_history WHERE played_at >= ?1"
                                     : "SELECT song_id, played_at FROM play_history WHERE +played_at >= ?1");
  st.bind_values(since);
  std::vector<Play> plays;
  while (st.step()) plays.push_back({st.get_i64(0), st.get_i64(1)});
  return plays;
}

// Songs by id: a plain vector when the ids are dense (as row ids are), else a hash map.
class SongTable {
 public:
  explicit SongTable(db::Connection& conn) {
    std::vector<std::pair<int64_t, SongInfo>> rows;
    auto st = conn.prepare(
        "SELECT id, duration, missing, album_id, favorite = 1 OR rating >= 4, play_count, rating, last_played FROM songs");
    int64_t max_id = 0;
    bool non_negative = true;
    while (st.step()) {
      rows.emplace_back(st.get_i64(0), SongInfo{st.get_f64(1), st.get_i64(2) != 0, st.opt_i64(3), st.get_i64(4) != 0,
                                                st.get_i64(5), st.get_i64(6), st.opt_i64(7)});
      max_id = std::max(max_id, rows.back().first);
      non_negative = non_negative && rows.back().first >= 0;
    }
    dense_ = non_negative && max_id <= static_cast<int64_t>(rows.size()) * 4 + 1024;
    if (dense_) {
      slots_.resize(static_cast<size_t>(max_id) + 1, -1);
      for (size_t i = 0; i < rows.size(); ++i) slots_[static_cast<size_t>(rows[i].first)] = static_cast<int64_t>(i);
    } else {
      for (size_t i = 0; i < rows.size(); ++i) sparse_.emplace(rows[i].first, static_cast<int64_t>(i));
    }
    for (auto& [id, info] : rows) {
      ids_.push_back(id);
      info_.push_back(info);
    }
  }
  // The song's index in this table, or -1.
  int64_t index(int64_t id) const {
    if (dense_) return id >= 0 && id < static_cast<int64_t>(slots_.size()) ? slots_[static_cast<size_t>(id)] : -1;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? -1 : it->second;
  }
  size_t size() const { return info_.size(); }
  int64_t id(size_t i) const { return ids_[i]; }
  const SongInfo& info(size_t i) const { return info_[i]; }

 private:
  bool dense_ = false;
  std::vector<int64_t> slots_;
  std::unordered_map<int64_t, int64_t> sparse_;
  std::vector<int64_t> ids_;
  std::vector<SongInfo> info_;
};

std::unordered_map<int64_t, AlbumInfo> read_albums(db::Connection& conn) {
  std::unordered_map<int64_t, AlbumInfo> albums;
  auto st = conn.prepare("SELECT id, name, artwork_path FROM albums");
  while (st.step()) albums.emplace(st.get_i64(0), AlbumInfo{st.get_text(1), st.opt_text(2)});
  return albums;
}

// Keeps the greater path in text order; a null path never wins (as SQL's MAX).
void keep_max(std::optional<std::string>& into, const std::optional<std::string>& path) {
  if (path && (!into || *path > *into)) into = path;
}

// The ten items with the most plays; equal counts by id.
std::vector<TopItem> top_ten(std::unordered_map<int64_t, TopItem>& items) {
  std::vector<TopItem> all;
  all.reserve(items.size());
  for (auto& [id, item] : items) all.push_back(std::move(item));
  auto better = [](const TopItem& a, const TopItem& b) { return a.plays != b.plays ? a.plays > b.plays : a.id < b.id; };
  size_t n = std::min<size_t>(10, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(), better);
  all.resize(n);
  return all;
}

void fill_names(db::Connection& conn, const char* sql, std::vector<TopItem>& items) {
  auto st = conn.prepare(sql);
  for (TopItem& item : items) {
    st.reset();
    st.bind_values(item.id);
    if (st.step()) item.name = st.get_text(0);
  }
}

// Plays per linked person (artist or composer) from (song, person) link rows.
std::vector<TopItem> top_people(db::Connection& conn, const char* links_sql, const char* name_sql,
                                const std::vector<SongTally>& per_song, const SongTable& songs,
                                const std::unordered_map<int64_t, AlbumInfo>& albums) {
  std::unordered_map<int64_t, TopItem> people;
  auto st = conn.prepare(links_sql);
  while (st.step()) {
    int64_t index = songs.index(st.get_i64(0));
    if (index < 0 || per_song[static_cast<size_t>(index)].plays == 0) continue;
    int64_t person = st.get_i64(1);
    TopItem& item = people[person];
    item.id = person;
    item.plays += per_song[static_cast<size_t>(index)].plays;
    const SongInfo& song = songs.info(static_cast<size_t>(index));
    if (song.album_id) {
      auto al = albums.find(*song.album_id);
      if (al != albums.end()) keep_max(item.artwork_path, al->second.artwork);
    }
  }
  std::vector<TopItem> top = top_ten(people);
  fill_names(conn, name_sql, top);
  return top;
}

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

ListeningStats listening_stats(db::Connection& conn, const std::string& period, bool composer_fallback, int64_t now) {
  ListeningStats out;
  out.period = period;
  const int64_t since = period_start(period, now);
  const bool by_day = period == "month";
  out.bucket = by_day ? "day" : "month";

  std::vector<Play> plays = read_plays(conn, since, period == "month");
  const SongTable songs(conn);
  // A play counts only while its song has a row (the history cascades with it anyway).
  std::vector<int64_t> times;
  times.reserve(plays.size());
  size_t kept = 0;
  for (const Play& p : plays) {
    int64_t index = songs.index(p.song);
    if (index < 0) continue;
    plays[kept++] = {index, p.at};  // from here on, the song's index in the table
    times.push_back(p.at);
  }
  plays.resize(kept);
  const LocalClock clock(conn, times);
  times = {};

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

  const auto albums = read_albums(conn);
  out.top_artists = top_people(conn, "SELECT song_id, artist_id FROM song_artists",
                               "SELECT name FROM artists WHERE id = ?1", per_song, songs, albums);
  out.top_composers = top_people(conn,
                                 composer_fallback ? "SELECT song_id, composer_id FROM song_composers"
                                                   : "SELECT song_id, composer_id FROM song_composers WHERE source = 'tag'",
                                 "SELECT name FROM composers WHERE id = ?1", per_song, songs, albums);
  {
    std::unordered_map<int64_t, TopItem> per_album;
    for (size_t i = 0; i < per_song.size(); ++i) {
      const SongTally& t = per_song[i];
      const SongInfo& song = songs.info(i);
      if (t.plays == 0 || !song.album_id) continue;
      auto al = albums.find(*song.album_id);
      if (al == albums.end()) continue;
      TopItem& item = per_album[*song.album_id];
      item.id = *song.album_id;
      item.name = al->second.name;
      item.artwork_path = al->second.artwork;
      item.plays += t.plays;
    }
    out.top_albums = top_ten(per_album);
  }

  // Forgotten: well-liked present songs not played for a year, whatever the period;
  // the most played first, then the best rated, then in row order.
  {
    const int64_t cutoff = now - 31536000;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < songs.size(); ++i) {
      const SongInfo& s = songs.info(i);
      if (!s.missing && s.well_liked && (!s.last_played || *s.last_played < cutoff)) candidates.push_back(i);
    }
    auto better = [&](size_t a, size_t b) {
      const SongInfo &x = songs.info(a), &y = songs.info(b);
      if (x.play_count != y.play_count) return x.play_count > y.play_count;
      if (x.rating != y.rating) return x.rating > y.rating;
      return songs.id(a) < songs.id(b);
    };
    size_t n = std::min<size_t>(20, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n), candidates.end(), better);
    std::vector<int64_t> ids;
    for (size_t i = 0; i < n; ++i) ids.push_back(songs.id(candidates[i]));
    out.forgotten = library::songs_by_ids(conn, ids);
  }
  return out;
}

Json listening_stats_json(const ListeningStats& s) {
  auto number = [](double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); };
  auto items = [](const std::vector<TopItem>& list) {
    Json a = Json::array();
    for (const TopItem& i : list) {
      Json j = Json::object();
      j["id"] = i.id;
      j["name"] = i.name;
      j["plays"] = i.plays;
      j["artworkPath"] = i.artwork_path ? Json(*i.artwork_path) : Json(nullptr);
      a.push_back(std::move(j));
    }
    return a;
  };
  Json out = Json::object();
  out["period"] = s.period;
  out["plays"] = s.plays;
  out["seconds"] = number(s.seconds);
  out["songs"] = s.songs;
  out["activeDays"] = s.active_days;
  out["bucket"] = s.bucket;
  Json timeline = Json::array();
  for (const TimelinePoint& p : s.timeline) {
    Json j = Json::object();
    j["label"] = p.label;
    j["plays"] = p.plays;
    j["seconds"] = number(p.seconds);
    timeline.push_back(std::move(j));
  }
  out["timeline"] = std::move(timeline);
  Json top_songs = Json::array();
  for (const auto& [song, plays] : s.top_songs) {
    Json j = Json::object();
    j["song"] = library::song_json(song);
    j["plays"] = plays;
    top_songs.push_back(std::move(j));
  }
  out["topSongs"] = std::move(top_songs);
  out["topArtists"] = items(s.top_artists);
  out["topComposers"] = items(s.top_composers);
  out["topAlbums"] = items(s.top_albums);
  Json heat = Json::array();
  for (const auto& row : s.heatmap) heat.push_back(Json(std::vector<int64_t>(row.begin(), row.end())));
  out["heatmap"] = std::move(heat);
  out["forgotten"] = library::songs_json(s.forgotten);
  return out;
}

}  // namespace orvanta::stats
