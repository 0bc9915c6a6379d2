#include "stats/local_clock.hpp"

#include <algorithm>
#include <cstdio>

namespace orvanta::stats {

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
  int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 to the proleptic Gregorian date.
Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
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

LocalClock::LocalClock(db::Connection& conn, const std::vector<int64_t>& times) : conn_(conn) {
  std::vector<int64_t> hours;
  hours.reserve(times.size());
  for (int64_t t : times) {
    int64_t h = floor_div(t, 3600);
    if (hours.empty() || hours.back() != h) hours.push_back(h);
  }
  read_offsets(std::move(hours));
}

LocalClock LocalClock::for_hours(db::Connection& conn, std::vector<int64_t> hours) {
  LocalClock clock(conn);
  clock.read_offsets(std::move(hours));
  return clock;
}

void LocalClock::read_offsets(std::vector<int64_t> hours) {
  std::sort(hours.begin(), hours.end());
  hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
  if (hours.empty()) return;
  auto st = conn_.prepare(
      "SELECT value, strftime('%s', value * 3600, 'unixepoch', 'localtime') - value * 3600,\n"
      "       strftime('%s', value * 3600 + 3599, 'unixepoch', 'localtime') - (value * 3600 + 3599)\n"
      "FROM json_each(?1)");
  st.bind_values(db::json_id_array(hours));
  steady_.reserve(hours.size());
  while (st.step()) {
    if (st.is_null(1) || st.is_null(2)) continue;
    int64_t first = st.get_i64(1), last = st.get_i64(2);
    // Zone changes are hours apart: equal offsets at both ends hold for the whole hour.
    if (first == last) steady_.emplace(st.get_i64(0), first);
  }
}

int64_t LocalClock::offset(int64_t t) const {
  const int64_t hour = floor_div(t, 3600);
  if (hour == last_hour_ && has_last_) return last_offset_;
  auto it = steady_.find(hour);
  if (it != steady_.end()) {
    has_last_ = true;
    last_hour_ = hour;
    last_offset_ = it->second;
    return it->second;
  }
  auto st = conn_.prepare("SELECT strftime('%s', ?1, 'unixepoch', 'localtime') - ?1");
  st.bind_values(t);
  st.step();
  return st.is_null(0) ? 0 : st.get_i64(0);
}

LocalParts LocalClock::parts(int64_t t) const { return parts_of_local_seconds(t + offset(t)); }

}  // namespace orvanta::stats
