#pragma once
// Local calendar dates, hours and weekdays of Unix times, as SQLite's 'localtime'
// modifier gives them. The zone offset is asked of SQLite once per UTC day that
// holds a time: a day with the same offset at both ends has it throughout (zone
// changes are months apart). Only in a day that holds a change is it asked per
// hour, and per time inside the hour of the change. A million plays over three
// years cost about a thousand conversions instead of a million.
#include <cstdint>
#include <string>

#include "lib/db.hpp"

namespace orvanta::stats {

struct LocalParts {
  int64_t day = 0;  // local calendar day, counted from 1970-01-01
  int hour = 0;     // 0..23
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

// Day number to "YYYY-MM-DD", and to "YYYY-MM".
std::string day_label(int64_t day);
std::string month_label(int64_t day);
// Local seconds (a time shifted by its zone offset) to its parts.
LocalParts parts_of_local_seconds(int64_t local);

class LocalClock {
 public:
  explicit LocalClock(db::Connection& conn) : conn_(conn) {}
  // Quickest for times in order: the offsets of the day looked up last are kept.
  LocalParts parts(int64_t t);

 private:
  struct Span {
    int64_t index = 0;
    bool known = false, steady = false;
    int64_t offset = 0;
  };
  // The offset at `t`, and whether it also holds at `t + length - 1`.
  void look_up(Span& span, int64_t index, int64_t length);
  int64_t offset(int64_t t);
  db::Connection& conn_;
  Span day_, hour_;  // the UTC day and hour looked up last
};

}  // namespace orvanta::stats
