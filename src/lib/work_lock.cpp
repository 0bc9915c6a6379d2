#include "lib/work_lock.hpp"

namespace orvanta {

void WorkLock::lock() {
  std::unique_lock lk(m_);
  cv_.wait(lk, [&] { return !held_; });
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
  std::unique_lock lk(m_);
  if (!cv_.wait(lk, stop, [&] { return !held_; }) || stop.stop_requested()) return false;
  held_ = true;
  return true;
}

}  // namespace orvanta
