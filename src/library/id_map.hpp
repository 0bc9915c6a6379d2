#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanta::library {

// Whether `count` ids between `min_id` and `max_id` are dense enough to be kept
// in a plain array indexed by id, as row ids are.
inline bool dense_ids(int64_t min_id, int64_t max_id, size_t count) {
  return min_id >= 0 && max_id <= static_cast<int64_t>(count) * 4 + 4096;
}

// A map from row id to a value: a plain array while the ids are dense (as row
// ids are), a hash map otherwise.
template <class T>
class IdMap {
 public:
  void build(const std::vector<std::pair<int64_t, T>>& entries) {
    fill(
        entries.size(), [&](size_t i) { return entries[i].first; }, [&](size_t i) { return entries[i].second; });
  }
  // Each id to its place in `ids`; built without a list of pairs, which at
  // 100,000 ids is megabytes of fresh memory.
  void build_positions(const std::vector<int64_t>& ids) requires std::is_integral_v<T> {
    fill(
        ids.size(), [&](size_t i) { return ids[i]; }, [](size_t i) { return static_cast<T>(i); });
  }
  const T* find(int64_t id) const {
    if (!slots_.empty() || sparse_.empty()) {
      if (id < 0 || static_cast<size_t>(id) >= slots_.size() || !slots_[static_cast<size_t>(id)]) return nullptr;
      return &*slots_[static_cast<size_t>(id)];
    }
    auto it = sparse_.find(id);
    return it == sparse_.end() ? nullptr : &it->second;
  }

 private:
  template <class IdAt, class ValueAt>
  void fill(size_t n, IdAt id_at, ValueAt value_at) {
    int64_t min_id = 0, max_id = 0;
    for (size_t i = 0; i < n; ++i) {
      min_id = std::min(min_id, id_at(i));
      max_id = std::max(max_id, id_at(i));
    }
    if (dense_ids(min_id, max_id, n)) {
      slots_.assign(static_cast<size_t>(max_id) + 1, std::nullopt);
      for (size_t i = 0; i < n; ++i) slots_[static_cast<size_t>(id_at(i))] = value_at(i);
    } else {
      for (size_t i = 0; i < n; ++i) sparse_.emplace(id_at(i), value_at(i));
    }
  }

  std::vector<std::optional<T>> slots_;
  std::unordered_map<int64_t, T> sparse_;
};

}  // namespace orvanta::library
