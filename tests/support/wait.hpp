#pragma once
// Waiting in the tests on the state a test checks, never on the clock: the limit
// only ends a wait that would otherwise hang when what the test guards is broken.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>

namespace orvanta::test {

inline constexpr std::chrono::milliseconds kWaitLimit{20'000};

// Checks the condition until it holds; false when the limit ran out first.
template <class F>
bool wait_until(F condition, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Holds the threads that reach it until the test opens it (or, for a thread
// that passes its stop token, until its stop is asked), so a test can act while
// work stands at a known point. Opened when dropped, so a failed test never
// leaves a thread waiting.
class Gate {
 public:
  ~Gate() { open(); }
  // On the working thread: counts itself in and waits until the gate is open.
  void arrive_and_wait() { arrive_and_wait(std::stop_token()); }
  void arrive_and_wait(std::stop_token stop) {
    std::unique_lock lk(m_);
    ++arrived_;
    cv_.notify_all();
    cv_.wait(lk, stop, [&] { return open_; });
  }
  // On the test's thread: waits until n threads have arrived.
  bool wait_arrived(size_t n = 1, std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, limit, [&] { return arrived_ >= n; });
  }
  size_t arrived() {
    std::lock_guard lk(m_);
    return arrived_;
  }
  void open() {
    std::lock_guard lk(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable_any cv_;
  size_t arrived_ = 0;
  bool open_ = false;
};

}  // namespace orvanta::test
