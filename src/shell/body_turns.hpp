#pragma once
// Turns for reading large request bodies: a few at a time, so they never hold
// many copies at once. A turn is waited for only until a deadline, and every
// waiter can be woken to give up (the server stopping), so no body waits behind
// another without limit.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace orvanta::shell {

class BodyTurns {
 public:
  using Clock = std::chrono::steady_clock;

  explicit BodyTurns(size_t turns) : free_(turns) {}

  // Takes a turn; false when none came free by `until`, or when `give_up` turns
  // true (asked again whenever wake_all is called).
  bool take(Clock::time_point until, const std::function<bool()>& give_up);
  void give_back();
  // Wakes every waiter to ask its `give_up` again.
  void wake_all();

  // A turn held until it goes out of scope.
  class Held {
   public:
    Held() = default;
    explicit Held(BodyTurns& turns) : turns_(&turns) {}
    Held(Held&& other) noexcept : turns_(other.turns_) { other.turns_ = nullptr; }
    Held& operator=(Held&& other) noexcept {
      if (this != &other) {
        release();
        turns_ = other.turns_;
        other.turns_ = nullptr;
      }
      return *this;
    }
    ~Held() { release(); }
    void release() {
      if (turns_) turns_->give_back();
      turns_ = nullptr;
    }

   private:
    BodyTurns* turns_ = nullptr;
  };

 private:
  std::mutex m_;
  std::condition_variable cv_;
  size_t free_;
};

}  // namespace orvanta::shell
