#pragma once
// Results of library reads kept while the data they depend on stays unchanged.
// The version of the data is the database's own count of changes per aspect
// (lib/data_versions.hpp): any write from any connection moves the counts it
// touches, so nothing has to remember to invalidate the cache. A read names the
// aspects it depends on; a play, a rating or a favourite leaves the album grid,
// the artist list and the title order where they are.
#include <cstdint>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
  // Every value of type T kept under a key beginning with `prefix` and still
  // found at `v`, with its key: for carrying values over a write that changes
  // them in a way their owner can mend (then kept again at the newer version).
  template <class T>
  std::vector<std::pair<std::string, std::shared_ptr<const T>>> find_all(const DataVersion& v,
                                                                         std::string_view prefix) {
    std::vector<std::pair<std::string, std::shared_ptr<const T>>> out;
    for (auto& [key, value] : find_all_any(v, prefix))
      out.emplace_back(std::move(key), std::static_pointer_cast<const T>(std::move(value)));
    return out;
  }
  void clear();

  // A value being computed elsewhere (on a connection of its own, without the
  // main connection's lock): `begin` says so, and readers that would compute the
  // same value wait for it instead. Whoever begins must call `end`, with the
  // value or with nothing when the computation failed.
  class Pending;
  std::shared_ptr<Pending> begin(const DataVersion& v, const std::string& key, Reads reads);
  template <class T>
  void end(const std::shared_ptr<Pending>& p, std::shared_ptr<const T> value, size_t bytes) {
    end_any(p, std::static_pointer_cast<const void>(std::move(value)), bytes);
  }
  // The value a computation begun elsewhere for `key` gives, waited for, or
  // nothing when none is under way for a version agreeing with `v`.
  template <class T>
  std::shared_ptr<const T> wait_pending(const DataVersion& v, const std::string& key) {
    return std::static_pointer_cast<const T>(wait_any(v, key));
  }
  // Waits, holding no lock of the caller's, for a computation of `key` begun
  // elsewhere to end: called before taking the main connection, so that other
  // commands are not held up meanwhile.
  void await(const std::string& key);

 private:
  void end_any(const std::shared_ptr<Pending>& p, std::shared_ptr<const void> value, size_t bytes);
  std::shared_ptr<const void> wait_any(const DataVersion& v, const std::string& key);
  std::shared_ptr<const void> find_any(const DataVersion& v, const std::string& key);
  std::vector<std::pair<std::string, std::shared_ptr<const void>>> find_all_any(const DataVersion& v,
                                                                                std::string_view prefix);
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
  std::map<std::string, std::shared_ptr<Pending>> pending_;
};

class ReadCache::Pending {
 public:
  std::string key;
  DataVersion version;
  Reads reads;
  std::promise<std::shared_ptr<const void>> promise;
  std::shared_future<std::shared_ptr<const void>> result = promise.get_future().share();
};

// The value for `key` computed by `compute(conn)`, or the one kept from an
// earlier call while the aspects in `reads` are unchanged. `bytes(value)` sizes
// it. The caller holds the connection, so the version read and the value agree.
template <class T, class F, class B>
std::shared_ptr<const T> cached_read(ReadCache& cache, db::Connection& conn, const std::string& key, F&& compute,
                                     B&& bytes, Reads reads = Reads::everything()) {
  std::optional<DataVersion> v = data_version_of(conn);
  if (v) {
    if (auto hit = cache.find<T>(*v, key)) return hit;
    if (auto done = cache.wait_pending<T>(*v, key)) return done;
  }
  auto value = std::make_shared<const T>(compute(conn));
  if (v) cache.keep<T>(*v, key, value, bytes(*value), reads);
  return value;
}

// Computes the value for `key` on `side`, a connection of its own, and keeps it
// for the main connection's readers, who wait for it rather than compute it
// twice. Only the change counts agree between connections: on a database
// without them nothing is computed ahead. `compute` may return an optional
// value: when it gives none, nothing is kept and the waiting readers compute
// the value themselves.
template <class T, class F, class B>
void compute_ahead(ReadCache& cache, db::Connection& side, const std::string& key, F&& compute, B&& bytes,
                   Reads reads = Reads::everything()) {
  std::optional<DataVersion> v = data_version_of(side);
  if (!v || v->whole != -1 || cache.find<T>(*v, key)) return;
  auto pending = cache.begin(*v, key, reads);
  if (!pending) return;
  std::shared_ptr<const T> value;
  try {
    auto computed = compute(side);
    if constexpr (std::is_same_v<decltype(computed), std::optional<T>>) {
      if (computed) value = std::make_shared<const T>(std::move(*computed));
    } else {
      value = std::make_shared<const T>(std::move(computed));
    }
  } catch (...) {
    cache.end<T>(pending, nullptr, 0);
    throw;
  }
  cache.end<T>(pending, value, value ? bytes(*value) : 0);
}

}  // namespace orvanta
