#pragma once
// A lock held over a long piece of work (a scan, a batch of tag saves) that a
// waiter may give up on when it is asked to stop, instead of polling for it.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

namespace orvanta {

class WorkLock {
 public:
  void lock();
  bool try_lock();
  void unlock();
  // Waits for the lock unless stop is asked first: true when it was taken (never
  // once stop has been asked).
  bool lock(std::stop_token stop);
  // How many threads wait for it now.
  size_t waiting() const;

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  size_t waiting_ = 0;
};

}  // namespace orvanta
