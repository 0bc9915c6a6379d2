#include "library/song_order.hpp"

#include <algorithm>

#include "library/sort_values.hpp"

namespace orvanta::library {

namespace {

struct KeyColumn {
  const char* expr;
  bool nocase;
  bool follows_direction;
};

struct OrderSpec {
  std::vector<KeyColumn> keys;
};

// The same table as song_order_clause, as columns.
OrderSpec order_spec(const std::string& sort) {
  if (sort == "artist")
    return {{{"s.artist", true, true}, {"al.name", true, false}, {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  if (sort == "album") return {{{"al.name", true, true}, {"s.disc_number", false, false}, {"s.track_number", false, false}}};
  if (sort == "date_added") return {{{"s.date_added", false, true}, {"s.id", false, true}}};
  if (sort == "play_count") return {{{"s.play_count", false, true}, {"s.last_played", false, true}}};
  if (sort == "duration") return {{{"s.duration", false, true}}};
  if (sort == "year")
    return {{{"s.year", false, true}, {"al.name", true, false}, {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  return {{{"s.title", true, true}}};
}

}  // namespace

std::string song_order_clause(const std::string& sort, bool desc) {
  const std::string d = desc ? "DESC" : "ASC";
  if (sort == "artist") return "s.artist COLLATE NOCASE " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  if (sort == "album") return "al.name COLLATE NOCASE " + d + ", s.disc_number, s.track_number";
  if (sort == "date_added") return "s.date_added " + d + ", s.id " + d;
  if (sort == "play_count") return "s.play_count " + d + ", s.last_played " + d;
  if (sort == "duration") return "s.duration " + d;
  if (sort == "year") return "s.year " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  return "s.title COLLATE NOCASE " + d;
}

std::vector<int64_t> sorted_song_ids(db::Connection& conn, const std::string& sort, bool desc, int64_t offset,
                                     int64_t limit) {
  OrderSpec spec = order_spec(sort);
  std::string sql = "SELECT s.id";
  for (const auto& k : spec.keys) sql += std::string(", ") + k.expr;
  sql += " FROM songs s LEFT JOIN albums al ON al.id = s.album_id WHERE +s.missing = 0";
  auto st = conn.prepare(sql);
  // Keys in one flat array, k per row; the sort moves row numbers only.
  const size_t k = spec.keys.size();
  std::vector<int64_t> row_ids;
  std::vector<SortValue> keys;
  row_ids.reserve(1024);
  keys.reserve(1024 * k);
  while (st.step()) {
    row_ids.push_back(st.get_i64(0));
    for (size_t j = 0; j < k; ++j) keys.push_back(read_sort_value(st, static_cast<int>(j + 1)));
  }

  auto less = [&](uint32_t a, uint32_t b) {
    const SortValue* ka = &keys[a * k];
    const SortValue* kb = &keys[b * k];
    for (size_t j = 0; j < k; ++j) {
      int c = compare_sort_values(ka[j], kb[j], spec.keys[j].nocase);
      if (c != 0) return (desc && spec.keys[j].follows_direction) ? c > 0 : c < 0;
    }
    return row_ids[a] < row_ids[b];
  };

  size_t n = row_ids.size();
  size_t begin = offset <= 0 ? 0 : std::min(n, static_cast<size_t>(offset));
  size_t end = limit < 0 ? n : std::min(n, begin + static_cast<size_t>(limit));
  std::vector<int64_t> ids;
  if (begin >= end) return ids;
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  auto at = [&](size_t i) { return order.begin() + static_cast<ptrdiff_t>(i); };
  if (end < n) std::nth_element(order.begin(), at(end), order.end(), less);
  if (begin > 0) std::nth_element(order.begin(), at(begin), at(end), less);
  std::sort(at(begin), at(end), less);
  ids.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) ids.push_back(row_ids[order[i]]);
  return ids;
}

}  // namespace orvanta::library
