#include "stats/listening_stats.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "stats/local_clock.hpp"

namespace orvanta::stats {

namespace {

// What the period needs of a song, kept small: a library's worth of these is
// filled on every call, and fresh memory is slow to come by.
struct SongInfo {
  double duration = 0;
  int64_t album_id = 0;
  bool has_album = false;
  bool missing = false;
};

// A well-liked present song not played for a year.
struct Forgotten {
  int64_t id;
  int64_t play_count;
  int64_t rating;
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

// Songs by id: slots indexed by the id itself when the ids are dense (as row ids
// are), else a hash map to packed slots. Forgotten favourites are picked out on
// the same pass.
class SongTable {
 public:
  SongTable(db::Connection& conn, int64_t forgotten_cutoff) {
    int64_t count = 0, min_id = 0, max_id = 0;
    {
      auto st = conn.prepare("SELECT count(*), (SELECT min(id) FROM songs), (SELECT max(id) FROM songs) FROM songs");
      if (st.step() && !st.is_null(1)) {
        count = st.get_i64(0);
        min_id = st.get_i64(1);
        max_id = st.get_i64(2);
      }
    }
    dense_ = min_id >= 0 && max_id <= count * 4 + 1024;
    if (dense_) {
      info_.resize(static_cast<size_t>(max_id) + 1);
      present_.resize(static_cast<size_t>(max_id) + 1, 0);
    } else {
      info_.reserve(static_cast<size_t>(count));
      ids_.reserve(static_cast<size_t>(count));
      sparse_.reserve(static_cast<size_t>(count));
    }
    auto st = conn.prepare(
        "SELECT id, duration, missing, album_id, favorite = 1 OR rating >= 4, play_count, rating, last_played FROM songs");
    while (st.step()) {
      const int64_t id = st.get_i64(0);
      SongInfo info;
      info.duration = st.get_f64(1);
      info.missing = st.get_i64(2) != 0;
      if (!st.is_null(3)) {
        info.has_album = true;
        info.album_id = st.get_i64(3);
      }
      if (dense_ && id >= 0 && id <= max_id) {
        info_[static_cast<size_t>(id)] = info;
        present_[static_cast<size_t>(id)] = 1;
      } else {
        if (dense_) to_sparse();  // a row the first look did not see
        sparse_.emplace(id, static_cast<int64_t>(info_.size()));
        ids_.push_back(id);
        info_.push_back(info);
      }
      if (!info.missing && st.get_i64(4) != 0 && (st.is_null(7) || st.get_i64(7) < forgotten_cutoff))
        forgotten_.push_back({id, st.get_i64(5), st.get_i64(6)});
    }
  }
  // Only the songs of `ids` (the played ones, when they are few), read through
  // the id index. Forgotten favourites are not picked out: see forgotten_songs.
  SongTable(db::Connection& conn, const std::vector<int64_t>& ids) {
    info_.reserve(ids.size());
    ids_.reserve(ids.size());
    sparse_.reserve(ids.size());
    auto st = conn.prepare(
        "SELECT id, duration, missing, album_id FROM songs WHERE id IN (SELECT value FROM json_each(?1))");
    st.bind_values(db::json_id_array(ids));
    while (st.step()) {
      const int64_t id = st.get_i64(0);
      SongInfo info;
      info.duration = st.get_f64(1);
      info.missing = st.get_i64(2) != 0;
      if (!st.is_null(3)) {
        info.has_album = true;
        info.album_id = st.get_i64(3);
      }
      sparse_.emplace(id, static_cast<int64_t>(info_.size()));
      ids_.push_back(id);
      info_.push_back(info);
    }
  }
  // The song's slot in this table, or -1.
  int64_t index(int64_t id) const {
    if (dense_)
      return id >= 0 && id < static_cast<int64_t>(present_.size()) && present_[static_cast<size_t>(id)] ? id : -1;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? -1 : it->second;
  }
  // Slots run from 0 to size(); in the dense layout some hold no song.
  size_t size() const { return info_.size(); }
  bool used(size_t i) const { return !dense_ || present_[i]; }
  int64_t id(size_t i) const { return dense_ ? static_cast<int64_t>(i) : ids_[i]; }
  const SongInfo& info(size_t i) const { return info_[i]; }
  const std::vector<Forgotten>& forgotten() const { return forgotten_; }

 private:
  void to_sparse() {
    std::vector<SongInfo> packed;
    for (size_t i = 0; i < info_.size(); ++i) {
      if (!present_[i]) continue;
      sparse_.emplace(static_cast<int64_t>(i), static_cast<int64_t>(packed.size()));
      ids_.push_back(static_cast<int64_t>(i));
      packed.push_back(info_[i]);
    }
    info_ = std::move(packed);
    present_ = {};
    dense_ = false;
  }
  bool dense_ = false;
  std::vector<SongInfo> info_;
  std::vector<unsigned char> present_;
  std::unordered_map<int64_t, int64_t> sparse_;
  std::vector<int64_t> ids_;
  std::vector<Forgotten> forgotten_;
};

// The plays of the period whose song has a row (the history cascades with it
// anyway), each with its song's slot, and the UTC hours that hold them. Counted
// per song and per day afterwards, so no statement has to join or sort a million rows.
struct Plays {
  std::vector<Play> plays;
  std::vector<int64_t> hours;
};

int64_t single_i64(db::Connection& conn, const char* sql, int64_t value) {
  auto st = conn.prepare(sql);
  st.bind_values(value);
  return st.step() && !st.is_null(0) ? st.get_i64(0) : 0;
}

// Appends the plays the statement yields, by song id; returns how many rows it read.
int64_t take_plays(db::Statement& st, std::vector<Play>& out) {
  int64_t rows = 0;
  while (st.step()) {
    ++rows;
    out.push_back({st.get_i64(0), st.get_i64(1)});
  }
  return rows;
}

// The plays of the period by song id, in row order (month: in time order, as
// the time index gives them).
std::vector<Play> read_raw_plays(db::Connection& conn, int64_t since, bool recent_only) {
  std::vector<Play> out;
  if (recent_only) {
    // The time index pays for a month of plays.
    out.reserve(static_cast<size_t>(
        single_i64(conn, "SELECT count(*) FROM play_history WHERE played_at >= ?1", since)));
    auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE played_at >= ?1");
    st.bind_values(since);
    take_plays(st, out);
    return out;
  }
  if (since <= 0) {
    // All time: one straight pass. The whole table bounds the count; the room is
    // only reserved, and only what is filled is ever touched.
    auto count = conn.prepare("SELECT count(*) FROM play_history");
    if (count.step()) out.reserve(static_cast<size_t>(count.get_i64(0)));
    auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE +played_at >= ?1");
    st.bind_values(since);
    take_plays(st, out);
    return out;
  }
  // A year: walking the time index through the table costs several times one
  // straight pass. Plays are written as they happen, so the rows of the period
  // usually start at the row of its earliest play: pass over those, and over the
  // rows before it only when the index counts more plays than that found.
  const int64_t expected = single_i64(conn, "SELECT count(*) FROM play_history WHERE played_at >= ?1", since);
  out.reserve(static_cast<size_t>(expected));
  if (expected == 0) return out;
  const int64_t from = single_i64(
      conn, "SELECT id FROM play_history WHERE played_at >= ?1 ORDER BY played_at, id LIMIT 1", since);
  std::vector<Play> later;
  later.reserve(static_cast<size_t>(expected));
  auto st = conn.prepare("SELECT song_id, played_at FROM play_history WHERE id >= ?1 AND +played_at >= ?2");
  st.bind_values(from, since);
  const int64_t found = take_plays(st, later);
  if (found >= expected) return later;
  auto before = conn.prepare("SELECT song_id, played_at FROM play_history WHERE id < ?1 AND +played_at >= ?2");
  before.bind_values(from, since);
  take_plays(before, out);
  out.insert(out.end(), later.begin(), later.end());
  return out;
}

// The plays whose song has a row (the history cascades with it anyway), each
// with its song's slot in the table, and the UTC hours that hold them.
Plays slot_plays(const std::vector<Play>& raw, const SongTable& songs) {
  Plays out;
  out.plays.reserve(raw.size());
  for (const Play& p : raw) {
    const int64_t index = songs.index(p.song);
    if (index < 0) continue;
    out.plays.push_back({index, p.at});
    const int64_t hour = p.at / 3600 - (p.at % 3600 < 0);
    if (out.hours.empty() || out.hours.back() != hour) out.hours.push_back(hour);
  }
  return out;
}

// The distinct songs of the plays, when they are few beside the library (a
// month's listening): the table then holds only those. None when most of the
// library was played, where one pass over every song costs less.
std::optional<std::vector<int64_t>> few_played_songs(db::Connection& conn, const std::vector<Play>& raw, bool always) {
  std::vector<int64_t> ids;
  ids.reserve(raw.size());
  for (const Play& p : raw) ids.push_back(p.song);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (always) return ids;
  int64_t library = 0;
  {
    auto st = conn.prepare("SELECT max(id) - min(id) + 1 FROM songs");  // the id span: two index probes
    if (st.step() && !st.is_null(0)) library = st.get_i64(0);
  }
  if (static_cast<int64_t>(ids.size()) * 8 > library) return std::nullopt;
  return ids;
}

// Well-liked present songs not played since `cutoff`, found through the
// partial index of well-liked songs.
std::vector<Forgotten> forgotten_songs(db::Connection& conn, int64_t cutoff) {
  std::vector<Forgotten> out;
  auto st = conn.prepare(
      "SELECT id, play_count, rating, missing, last_played FROM songs WHERE (favorite = 1 OR rating >= 4)");
  while (st.step()) {
    if (st.get_i64(3) != 0) continue;
    if (!st.is_null(4) && st.get_i64(4) >= cutoff) continue;
    out.push_back({st.get_i64(0), st.get_i64(1), st.get_i64(2)});
  }
  return out;
}

// Every album, or only those of the table's songs when it holds few.
std::unordered_map<int64_t, AlbumInfo> read_albums(db::Connection& conn, const SongTable& songs, bool few) {
  std::unordered_map<int64_t, AlbumInfo> albums;
  if (few) {
    std::vector<int64_t> ids;
    for (size_t i = 0; i < songs.size(); ++i)
      if (songs.used(i) && songs.info(i).has_album) ids.push_back(songs.info(i).album_id);
    auto st = conn.prepare("SELECT id, name, artwork_path FROM albums WHERE id IN (SELECT value FROM json_each(?1))");
    st.bind_values(db::json_id_array(ids));
    while (st.step()) albums.emplace(st.get_i64(0), AlbumInfo{st.get_text(1), st.opt_text(2)});
    return albums;
  }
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
// With `few`, only the links of the table's songs are read, through the index
// that starts with the song.
std::vector<TopItem> top_people(db::Connection& conn, const std::string& links_sql, const char* name_sql,
                                const std::vector<SongTally>& per_song, const SongTable& songs,
                                const std::unordered_map<int64_t, AlbumInfo>& albums,
                                const std::optional<std::vector<int64_t>>& few) {
  std::unordered_map<int64_t, TopItem> people;
  auto st = conn.prepare(few ? links_sql + (links_sql.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ") +
                                   "song_id IN (SELECT value FROM json_each(?1))"
                             : links_sql);
  if (few) st.bind_values(db::json_id_array(*few));
  while (st.step()) {
    int64_t index = songs.index(st.get_i64(0));
    if (index < 0 || per_song[static_cast<size_t>(index)].plays == 0) continue;
    int64_t person = st.get_i64(1);
    TopItem& item = people[person];
    item.id = person;
    item.plays += per_song[static_cast<size_t>(index)].plays;
    const SongInfo& song = songs.info(static_cast<size_t>(index));
    if (song.has_album) {
      auto al = albums.find(song.album_id);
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

  const auto albums = read_albums(conn, songs, few.has_value());
  out.top_artists = top_people(conn, "SELECT song_id, artist_id FROM song_artists",
                               "SELECT name FROM artists WHERE id = ?1", per_song, songs, albums, few);
  out.top_composers = top_people(conn,
                                 composer_fallback ? "SELECT song_id, composer_id FROM song_composers"
                                                   : "SELECT song_id, composer_id FROM song_composers WHERE source = 'tag'",
                                 "SELECT name FROM composers WHERE id = ?1", per_song, songs, albums, few);
  {
    std::unordered_map<int64_t, TopItem> per_album;
    for (size_t i = 0; i < per_song.size(); ++i) {
      const SongTally& t = per_song[i];
      const SongInfo& song = songs.info(i);
      if (t.plays == 0 || !song.has_album) continue;
      auto al = albums.find(song.album_id);
      if (al == albums.end()) continue;
      TopItem& item = per_album[song.album_id];
      item.id = song.album_id;
      item.name = al->second.name;
      item.artwork_path = al->second.artwork;
      item.plays += t.plays;
    }
    out.top_albums = top_ten(per_album);
  }

  // Forgotten: well-liked present songs not played for a year, whatever the period;
  // the most played first, then the best rated, then in row order.
  {
    std::vector<Forgotten> candidates = few ? forgotten_songs(conn, forgotten_cutoff) : songs.forgotten();
    auto better = [](const Forgotten& x, const Forgotten& y) {
      if (x.play_count != y.play_count) return x.play_count > y.play_count;
      if (x.rating != y.rating) return x.rating > y.rating;
      return x.id < y.id;
    };
    size_t n = std::min<size_t>(20, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n), candidates.end(), better);
    std::vector<int64_t> ids;
    for (size_t i = 0; i < n; ++i) ids.push_back(candidates[i].id);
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
