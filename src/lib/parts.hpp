#pragma once
// The long-lived parts a feature starts when first needed (a folder watcher, a
// stream relay), one slot per type. Each part stops and waits for its own threads
// when it is dropped; clear() drops them all, the latest kind first.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "lib/guarded.hpp"

namespace orvanta {

class Parts {
 public:
  Parts() = default;
  ~Parts() { clear(); }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // The slot for parts of type T (which may be incomplete here).
  template <class T>
  Guarded<std::shared_ptr<T>>& of() {
    std::lock_guard lk(m_);
    for (auto& slot : slots_) {
      if (slot.key == &key_<T>) return *static_cast<Guarded<std::shared_ptr<T>>*>(slot.holder.get());
    }
    auto guarded = std::make_shared<Guarded<std::shared_ptr<T>>>();
    auto* raw = guarded.get();
    slots_.push_back({&key_<T>, std::move(guarded), [raw] {
                        std::shared_ptr<T> part;
                        {
                          auto held = raw->lock();
                          part = std::move(*held);
                          held->reset();
                        }
                        // Dropped with the slot's lock released: its threads may still take it.
                      }});
    return *raw;
  }

  // Drops every part; the slots stay, empty.
  void clear() {
    std::vector<std::function<void()>> drops;
    {
      std::lock_guard lk(m_);
      for (auto& slot : slots_) drops.push_back(slot.drop);
    }
    for (auto it = drops.rbegin(); it != drops.rend(); ++it) (*it)();
  }

 private:
  template <class T>
  static inline char key_ = 0;  // its address names the type
  struct Slot {
    const void* key;
    std::shared_ptr<void> holder;
    std::function<void()> drop;
  };
  std::mutex m_;
  std::vector<Slot> slots_;
};

}  // namespace orvanta
