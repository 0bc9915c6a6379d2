#pragma once
// Listening statistics for a period: totals, a timeline with one point per local
// day or month (empty ones included), the most played songs, artists, composers
// and albums, a weekday-by-hour heat map in local time, and forgotten favourites.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "lib/json.hpp"
#include "lib/read_cache.hpp"
#include "library/records.hpp"

namespace orvanta::stats {

struct TimelinePoint {
  std::string label;
  int64_t plays = 0;
  double seconds = 0;
};

struct TopItem {
  int64_t id = 0;
  std::string name;
  int64_t plays = 0;
  std::optional<std::string> artwork_path;
};

struct ListeningStats {
  std::string period;
  int64_t plays = 0;
  double seconds = 0;
  int64_t songs = 0;
  int64_t active_days = 0;
  std::string bucket;
  std::vector<TimelinePoint> timeline;
  std::vector<std::pair<library::Song, int64_t>> top_songs;
  std::vector<TopItem> top_artists, top_composers, top_albums;
  std::array<std::array<int64_t, 24>, 7> heatmap{};
  std::vector<library::Song> forgotten;
};

// "month": the last 30 days, "year": the last 365 days, any other text: all time.
int64_t period_start(const std::string& period, int64_t now);

// The caller holds the connection's lock; `composer_fallback` was read before.
// With a cache, what the figures need of the library is kept there between calls
// while the library is unchanged.
ListeningStats listening_stats(db::Connection& conn, const std::string& period, bool composer_fallback, int64_t now,
                               ReadCache* cache = nullptr);

// The local bucket labels from `start` to `now`, oldest first, built with SQLite's
// calendar arithmetic so a day is never skipped or repeated at a clock change.
std::vector<std::string> calendar_labels(db::Connection& conn, bool by_day, int64_t start, int64_t now);

Json listening_stats_json(const ListeningStats& s);

}  // namespace orvanta::stats
