#pragma once
// Local calendar dates, hours and weekdays of Unix times, as SQLite's 'localtime'
// modifier gives them. The zone offset is asked of SQLite once per UTC hour that
// holds a time (and per time inside an hour that holds a zone change), so a
// million plays cost a few thousand conversions instead of a million.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::stats {

struct LocalParts {
  int64_t day = 0;   // local calendar day, counted from 1970-01-01
  int hour = 0;      // 0..23
  int weekday = 0;   // 0 = Sunday .. 6 = Saturday
};

// Day number to "YYYY-MM-DD", and to "YYYY-MM".
std::string day_label(int64_t day);
std::string month_label(int64_t day);
// Local seconds (a time shifted by its zone offset) to its parts.
LocalParts parts_of_local_seconds(int64_t local);

class LocalClock {
 public:
  // Reads the offsets of every UTC hour that holds one of `times`.
  LocalClock(db::Connection& conn, const std::vector<int64_t>& times);
  // The same from the UTC hours themselves (floor of time / 3600), in any order.
  static LocalClock for_hours(db::Connection& conn, std::vector<int64_t> hours);
  LocalParts parts(int64_t t) const;

 private:
  explicit LocalClock(db::Connection& conn) : conn_(conn) {}
  void read_offsets(std::vector<int64_t> hours);
  int64_t offset(int64_t t) const;
  db::Connection& conn_;
  // Hour -> offset when one offset holds for the whole hour.
  std::unordered_map<int64_t, int64_t> steady_;
  // The hour looked up last: times usually come in order.
  mutable bool has_last_ = false;
  mutable int64_t last_hour_ = 0, last_offset_ = 0;
};

}  // namespace orvanta::stats
