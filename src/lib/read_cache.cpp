/*
 * Keeps computed values by key, each with the data version and the aspects it was read at, in a
 * list ordered by recent use. Lookups and keeps first pass their version to move_to, which drops
 * entries whose aspects have moved on. The pending_ map works beside the list: begin records a
 * computation, wait_any and await block on its future, and end_any keeps the value, removes the
 * record and wakes the waiters. The mutex guards the list, the map, the latest version and the
 * byte count, but is released before waiting on a future.
 */
#include "lib/read_cache.hpp"

namespace orvanta {

// The caller holds m_. With two aspects, going from (5,3) to (5,4) is a move, while (4,3) returns
// early; a different `whole` skips that comparison and always moves. An entry survives a move when
// the aspects it reads agree.
void ReadCache::move_to(const DataVersion& v) {
  if (version_ == v) return;
  // Counts only grow: a reader that read its version before a write it has not
  // seen leaves the newer values where they are.
  if (version_ && version_->whole == v.whole)
    for (size_t a = 0; a < kAspectCount; ++a)
      if (v.aspects[a] < version_->aspects[a]) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->version.agrees(v, it->reads)) {
      ++it;
      continue;
    }
    used_ -= it->bytes;
    it = entries_.erase(it);
  }
  version_ = v;
}

std::shared_ptr<const void> ReadCache::find_any(const DataVersion& v, const std::string& key) {
  std::lock_guard lock(m_);
  move_to(v);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key != key) continue;
    // keep_any leaves one entry per key, so no later entry can match. A mismatch here means the
    // reader's version is behind the cache; the entry stays for newer readers.
    if (!it->version.agrees(v, it->reads)) return nullptr;
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().value;
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::shared_ptr<const void>>> ReadCache::find_all_any(const DataVersion& v,
                                                                                         std::string_view prefix) {
  std::lock_guard lock(m_);
  move_to(v);
  std::vector<std::pair<std::string, std::shared_ptr<const void>>> out;
  // Looking through entries this way does not change their order of use.
  for (const Entry& e : entries_)
    if (std::string_view(e.key).starts_with(prefix) && e.version.agrees(v, e.reads)) out.emplace_back(e.key, e.value);
  return out;
}

void ReadCache::keep_any(const DataVersion& v, std::string key, std::shared_ptr<const void> value, size_t bytes,
                         Reads reads) {
  std::lock_guard lock(m_);
  // A value of a newer version than any seen (kept by the writer that made
  // it) moves the cache on to that version first.
  if (version_ && version_->whole == v.whole) move_to(v);
  // A value computed before a newer version of its aspects was seen may be
  // stale: dropped.
  if (version_ && !version_->agrees(v, reads)) return;
  if (bytes > budget_) return;
  move_to(v);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      used_ -= it->bytes;
      entries_.erase(it);
      break;
    }
  }
  entries_.push_front(Entry{std::move(key), std::move(value), bytes, v, reads});
  used_ += bytes;
  // Ends at the latest with the new entry alone, which fits because of the check against budget_
  // above. With a budget of 100 and 90 used, adding 30 makes 120; dropping a last entry of 20
  // gives 100 and stops.
  while (used_ > budget_) {
    used_ -= entries_.back().bytes;
    entries_.pop_back();
  }
}

std::shared_ptr<ReadCache::Pending> ReadCache::begin(const DataVersion& v, const std::string& key, Reads reads) {
  std::lock_guard lock(m_);
  if (pending_.count(key)) return nullptr;  // already under way
  auto p = std::make_shared<Pending>();
  p->key = key;
  p->version = v;
  p->reads = reads;
  pending_[key] = p;
  return p;
}

void ReadCache::end_any(const std::shared_ptr<Pending>& p, std::shared_ptr<const void> value, size_t bytes) {
  // Called before m_ is taken, since keep_any locks it too. Erasing the record first would let a
  // reader in between find neither value nor record and compute it again.
  if (value) keep_any(p->version, p->key, value, bytes, p->reads);
  {
    std::lock_guard lock(m_);
    auto it = pending_.find(p->key);
    if (it != pending_.end() && it->second == p) pending_.erase(it);
  }
  // An empty value also wakes the waiters, who then get nullptr.
  p->promise.set_value(std::move(value));
}

std::shared_ptr<const void> ReadCache::wait_any(const DataVersion& v, const std::string& key) {
  std::shared_ptr<Pending> p;
  {
    std::lock_guard lock(m_);
    auto it = pending_.find(key);
    if (it == pending_.end() || !it->second->version.agrees(v, it->second->reads)) return nullptr;
    // This copy keeps the record alive after end_any erases it. The wait must be outside the lock,
    // because end_any needs m_ to finish.
    p = it->second;
  }
  return p->result.get();
}

void ReadCache::await(const std::string& key) {
  std::shared_ptr<Pending> p;
  {
    std::lock_guard lock(m_);
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    p = it->second;
  }
  p->result.wait();
}

void ReadCache::clear() {
  std::lock_guard lock(m_);
  entries_.clear();
  used_ = 0;
  version_.reset();
}

}  // namespace orvanta
