#include "lib/work_lock.hpp"

namespace orvanta {

void WorkLock::lock() {
  std::unique_lock lk(m_);
  ++waiting_;
  cv_.wait(lk, [&] { return !held_; });
  --waiting_;
  held_ = true;
}

bool WorkLock::try_lock() {
  std::lock_guard lk(m_);
  if (held_) return false;
  held_ = true;
  return true;
}

void WorkLock::unlock() {
  std::lock_guard lk(m_);
  held_ = false;
  cv_.notify_all();
}

bool WorkLock::lock(std::stop_token stop) {
  // Made before the lock is taken: it runs at once when stop was asked already.
  std::stop_callback wake(stop, [this] {
    std::lock_guard lk(m_);
    cv_.notify_all();
  });
  std::unique_lock lk(m_);
  ++waiting_;
  cv_.wait(lk, [&] { return !held_ || stop.stop_requested(); });
  --waiting_;
  if (stop.stop_requested()) return false;
  held_ = true;
  return true;
}

size_t WorkLock::waiting() const {
  std::lock_guard lk(m_);
  return waiting_;
}

}  // namespace orvanta
