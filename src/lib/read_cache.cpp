#include "lib/read_cache.hpp"

#include <sqlite3.h>

namespace orvanta {

std::optional<DataVersion> data_version_of(db::Connection& conn) {
  if (!sqlite3_get_autocommit(conn.raw())) return std::nullopt;
  auto st = conn.cached("PRAGMA data_version");
  if (!st.step()) return std::nullopt;
  return DataVersion{st.get_i64(0), sqlite3_total_changes64(conn.raw())};
}

void ReadCache::move_to(const DataVersion& v) {
  if (version_ == v) return;
  entries_.clear();
  used_ = 0;
  version_ = v;
}

std::shared_ptr<const void> ReadCache::find_any(const DataVersion& v, const std::string& key) {
  std::lock_guard lock(m_);
  move_to(v);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key != key) continue;
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().value;
  }
  return nullptr;
}

void ReadCache::keep_any(const DataVersion& v, std::string key, std::shared_ptr<const void> value, size_t bytes) {
  std::lock_guard lock(m_);
  // A value computed before a newer version was seen may be stale: dropped.
  if (version_ && !(*version_ == v)) return;
  if (bytes > budget_) return;
  move_to(v);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      used_ -= it->bytes;
      entries_.erase(it);
      break;
    }
  }
  entries_.push_front(Entry{std::move(key), std::move(value), bytes});
  used_ += bytes;
  while (used_ > budget_) {
    used_ -= entries_.back().bytes;
    entries_.pop_back();
  }
}

void ReadCache::clear() {
  std::lock_guard lock(m_);
  entries_.clear();
  used_ = 0;
  version_.reset();
}

}  // namespace orvanta
