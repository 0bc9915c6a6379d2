#pragma once
// Results of library reads kept while the database stays unchanged. The version
// of the data is SQLite's own bookkeeping: this connection's running count of
// changed rows, and the data version, which moves whenever another connection
// (the scanner's, the watcher's, the loudness job's) commits. Any write bumps
// one of the two, so nothing has to remember to invalidate the cache.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "lib/db.hpp"

namespace orvanta {

struct DataVersion {
  int64_t data_version = 0;
  int64_t changes = 0;
  bool operator==(const DataVersion&) const = default;
};

// The version of what `conn` reads now; none while a transaction is open on it
// (what it reads then may still be rolled back).
std::optional<DataVersion> data_version_of(db::Connection& conn);

// Recent values by key, within a budget of bytes, all dropped when the version
// moves on. Keys name their kind ("order:title:0"), so one cache holds values of
// several types; the least recently used go first when the budget is full.
class ReadCache {
 public:
  explicit ReadCache(size_t budget_bytes = 64u << 20) : budget_(budget_bytes) {}

  template <class T>
  std::shared_ptr<const T> find(const DataVersion& v, const std::string& key) {
    return std::static_pointer_cast<const T>(find_any(v, key));
  }
  // `bytes`: about what the value holds in memory. A value over the whole
  // budget is not kept.
  template <class T>
  void keep(const DataVersion& v, std::string key, std::shared_ptr<const T> value, size_t bytes) {
    keep_any(v, std::move(key), std::static_pointer_cast<const void>(std::move(value)), bytes);
  }
  void clear();

 private:
  std::shared_ptr<const void> find_any(const DataVersion& v, const std::string& key);
  void keep_any(const DataVersion& v, std::string key, std::shared_ptr<const void> value, size_t bytes);
  void move_to(const DataVersion& v);

  struct Entry {
    std::string key;
    std::shared_ptr<const void> value;
    size_t bytes;
  };
  std::mutex m_;
  size_t budget_;
  size_t used_ = 0;
  std::optional<DataVersion> version_;
  std::list<Entry> entries_;  // most recent first
};

// The value for `key` computed by `compute(conn)`, or the one kept from an
// earlier call while the data is unchanged. `bytes(value)` sizes it. The caller
// holds the connection, so the version read and the value agree.
template <class T, class F, class B>
std::shared_ptr<const T> cached_read(ReadCache& cache, db::Connection& conn, const std::string& key, F&& compute,
                                     B&& bytes) {
  std::optional<DataVersion> v = data_version_of(conn);
  if (v)
    if (auto hit = cache.find<T>(*v, key)) return hit;
  auto value = std::make_shared<const T>(compute(conn));
  if (v) cache.keep<T>(*v, key, value, bytes(*value));
  return value;
}

}  // namespace orvanta
