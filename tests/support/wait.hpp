#pragma once
// Waiting in the tests on the state a test checks, never on the clock: the limit
// only ends a wait that would otherwise hang when what the test guards is broken.
#include <chrono>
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

}  // namespace orvanta::test
