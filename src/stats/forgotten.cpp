#include "stats/forgotten.hpp"

#include <algorithm>

namespace orvanta::stats {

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

std::vector<library::Song> pick_forgotten(db::Connection& conn, std::vector<Forgotten> candidates) {
  auto better = [](const Forgotten& x, const Forgotten& y) {
    if (x.play_count != y.play_count) return x.play_count > y.play_count;
    if (x.rating != y.rating) return x.rating > y.rating;
    return x.id < y.id;
  };
  size_t n = std::min<size_t>(20, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n), candidates.end(), better);
  std::vector<int64_t> ids;
  for (size_t i = 0; i < n; ++i) ids.push_back(candidates[i].id);
  return library::songs_by_ids(conn, ids);
}

}  // namespace orvanta::stats
