#pragma once
// A value behind a mutex. Locks are plain std::mutex: a holder that threw has
// already released it, so nothing is ever "poisoned".
#include <mutex>
#include <utility>

namespace orvanta {

template <class T>
class Guarded {
 public:
  template <class... A>
  explicit Guarded(A&&... a) : value_(std::forward<A>(a)...) {}
  class Lock {
   public:
    Lock(std::mutex& m, T& v) : lock_(m), v_(v) {}
    T& operator*() { return v_; }
    T* operator->() { return &v_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& v_;
  };
  Lock lock() { return Lock(m_, value_); }

 private:
  std::mutex m_;
  T value_;
};

}  // namespace orvanta
