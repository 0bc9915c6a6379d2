/*
 * Keeps one entry per path, with the time of its last event and its first-come number, plus a
 * single time for lost events. There is no locking here and the time is passed in, so callers must
 * serialize their calls.
 */
#include "scanner/debouncer.hpp"

#include <algorithm>

namespace orvanta::scanner {

void Debouncer::add(const std::string& path, Clock::time_point now) {
  auto [it, inserted] = pending_.try_emplace(path, Pending{now, next_order_});
  if (inserted) {
    ++next_order_;
  } else {
    // A repeat moves only the time: the path keeps its first number and its place in the batch.
    it->second.last = now;
  }
}

void Debouncer::add_overflow(Clock::time_point now) { overflow_ = now; }

Debouncer::Due Debouncer::take_due(Clock::time_point now) {
  Due due;
  std::vector<std::pair<uint64_t, std::string>> ready;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (now - it->second.last >= timeout_) {
      ready.emplace_back(it->second.order, it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // The map has no order of its own; the numbers are unique, so paths are never compared.
  std::sort(ready.begin(), ready.end());
  for (auto& r : ready) due.paths.push_back(std::move(r.second));
  if (overflow_ && now - *overflow_ >= timeout_) {
    due.overflow = true;
    overflow_.reset();
  }
  return due;
}

std::optional<Debouncer::Clock::time_point> Debouncer::next_due() const {
  std::optional<Clock::time_point> best;
  for (const auto& [path, p] : pending_) {
    if (!best || p.last + timeout_ < *best) best = p.last + timeout_;
  }
  if (overflow_ && (!best || *overflow_ + timeout_ < *best)) best = *overflow_ + timeout_;
  return best;
}

}  // namespace orvanta::scanner
