/*
 * Turns Unix times into local days, hours and weekdays, and day numbers into label text. A time
 * goes through the clock's offset lookup, which tries the kept UTC day, then the kept hour, then
 * SQLite for that very second; the rest is integer arithmetic on the shifted time.
 */
#include "stats/local_clock.hpp"

#include <cstdio>

namespace orvanta::stats {

namespace {

// Rounds down where C++ division rounds towards zero: -1 over 86400 gives -1, not 0, so times
// before 1970 fall in the right day.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
  int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 to the proleptic Gregorian date.
Civil civil_from_days(int64_t z) {
  // Counts from 1 March of year 0, so that a leap day ends its year and month lengths follow one
  // formula. Day 0 becomes 719468: era 4, year 369 of it, day 306, month index 10, hence
  // 1970-01-01.
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they add one.
  return {yoe + era * 400 + (m <= 2), m, d};
}

}  // namespace

std::string day_label(int64_t day) {
  Civil c = civil_from_days(day);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month, c.day);
  return buf;
}

std::string month_label(int64_t day) {
  Civil c = civil_from_days(day);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d", static_cast<long long>(c.year), c.month);
  return buf;
}

LocalParts parts_of_local_seconds(int64_t local) {
  LocalParts p;
  p.day = floor_div(local, 86400);
  p.hour = static_cast<int>((local - p.day * 86400) / 3600);
  p.weekday = static_cast<int>(((p.day % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return p;
}

void LocalClock::look_up(Span& span, int64_t index, int64_t length) {
  auto st = conn_.cached(
      "SELECT strftime('%s', ?1, 'unixepoch', 'localtime') - ?1, strftime('%s', ?2, 'unixepoch', 'localtime') - ?2");
  const int64_t first = index * length;
  st.bind_values(first, first + length - 1);
  st.step();
  span.index = index;
  span.known = true;
  // A null conversion is never steady, so offset() goes on to the finer step, and at the last one
  // takes zero.
  span.steady = !st.is_null(0) && !st.is_null(1) && st.get_i64(0) == st.get_i64(1);
  span.offset = st.is_null(0) ? 0 : st.get_i64(0);
}

int64_t LocalClock::offset(int64_t t) {
  const int64_t day = floor_div(t, 86400);
  if (!day_.known || day_.index != day) look_up(day_, day, 86400);
  if (day_.steady) return day_.offset;
  const int64_t hour = floor_div(t, 3600);
  if (!hour_.known || hour_.index != hour) look_up(hour_, hour, 3600);
  if (hour_.steady) return hour_.offset;
  auto st = conn_.cached("SELECT strftime('%s', ?1, 'unixepoch', 'localtime') - ?1");
  st.bind_values(t);
  st.step();
  return st.is_null(0) ? 0 : st.get_i64(0);
}

LocalParts LocalClock::parts(int64_t t) { return parts_of_local_seconds(t + offset(t)); }

}  // namespace orvanta::stats
