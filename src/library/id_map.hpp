#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanta::library {

// A map from row id to a value: a plain array while the ids are dense (as row
// ids are), a hash map otherwise.
template <class T>
class IdMap {
 public:
  void build(const std::vector<std::pair<int64_t, T>>& entries) {
    int64_t max_id = 0;
    bool dense = true;
    for (auto& [id, v] : entries) {
      if (id < 0) dense = false;
      max_id = std::max(max_id, id);
    }
    dense = dense && max_id <= static_cast<int64_t>(entries.size()) * 4 + 4096;
    if (dense) {
      slots_.assign(static_cast<size_t>(max_id) + 1, std::nullopt);
      for (auto& [id, v] : entries) slots_[static_cast<size_t>(id)] = v;
    } else {
      for (auto& [id, v] : entries) sparse_.emplace(id, v);
    }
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
  std::vector<std::optional<T>> slots_;
  std::unordered_map<int64_t, T> sparse_;
};

}  // namespace orvanta::library
