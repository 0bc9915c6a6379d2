#include "shell/body_turns.hpp"

namespace orvanta::shell {

bool BodyTurns::take(Clock::time_point until, const std::function<bool()>& give_up) {
  std::unique_lock lk(m_);
  for (;;) {
    if (give_up && give_up()) return false;
    if (free_ > 0) {
      --free_;
      return true;
    }
    if (cv_.wait_until(lk, until) == std::cv_status::timeout && free_ == 0) return false;
  }
}

void BodyTurns::give_back() {
  {
    std::lock_guard lk(m_);
    ++free_;
  }
  cv_.notify_one();
}

void BodyTurns::wake_all() {
  // Taken and let go so a waiter between its check and its wait sees the wake.
  { std::lock_guard lk(m_); }
  cv_.notify_all();
}

}  // namespace orvanta::shell
