#pragma once
// Results of library reads kept while the data they depend on stays unchanged.
// The version of the data is the database's own count of changes per aspect
// (lib/data_versions.hpp): any write from any connection moves the counts it
// touches, so nothing has to remember to invalidate the cache. A read names the
// aspects it depends on; a play, a rating or a favourite leaves the album grid,
// the artist list and the title order where they are.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "lib/data_versions.hpp"
#include "lib/db.hpp"

namespace orvanta {

// Recent values by key, within a budget of bytes. Each value is found again only
// while the aspects it depends on keep the version it was read at; values whose
// aspects moved are dropped as soon as a newer version is seen. Keys name their
// kind ("order:title:0"), so one cache holds values of several types; the least
// recently used go first when the budget is full.
class ReadCache {
 public:
  explicit ReadCache(size_t budget_bytes = 64u << 20) : budget_(budget_bytes) {}

  template <class T>
  std::shared_ptr<const T> find(const DataVersion& v, const std::string& key) {
    return std::static_pointer_cast<const T>(find_any(v, key));
  }
  // `bytes`: about what the value holds in memory. A value over the whole
  // budget is not kept. `reads`: the aspects the value depends on.
  template <class T>
  void keep(const DataVersion& v, std::string key, std::shared_ptr<const T> value, size_t bytes,
            Reads reads = Reads::everything()) {
    keep_any(v, std::move(key), std::static_pointer_cast<const void>(std::move(value)), bytes, reads);
  }
  void clear();

 private:
  std::shared_ptr<const void> find_any(const DataVersion& v, const std::string& key);
  void keep_any(const DataVersion& v, std::string key, std::shared_ptr<const void> value, size_t bytes, Reads reads);
  void move_to(const DataVersion& v);

  struct Entry {
    std::string key;
    std::shared_ptr<const void> value;
    size_t bytes;
    DataVersion version;
    Reads reads;
  };
  std::mutex m_;
  size_t budget_;
  size_t used_ = 0;
  std::optional<DataVersion> version_;  // the latest seen
  std::list<Entry> entries_;            // most recent first
};

// The value for `key` computed by `compute(conn)`, or the one kept from an
// earlier call while the aspects in `reads` are unchanged. `bytes(value)` sizes
// it. The caller holds the connection, so the version read and the value agree.
template <class T, class F, class B>
std::shared_ptr<const T> cached_read(ReadCache& cache, db::Connection& conn, const std::string& key, F&& compute,
                                     B&& bytes, Reads reads = Reads::everything()) {
  std::optional<DataVersion> v = data_version_of(conn);
  if (v)
    if (auto hit = cache.find<T>(*v, key)) return hit;
  auto value = std::make_shared<const T>(compute(conn));
  if (v) cache.keep<T>(*v, key, value, bytes(*value), reads);
  return value;
}

}  // namespace orvanta
