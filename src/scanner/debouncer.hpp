#pragma once
// Folds bursts of file-system events: a path becomes due once no event has come
// for it for the whole timeout; every path due at the same moment goes out in one batch.
#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvanta::scanner {

class Debouncer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Debouncer(Clock::duration timeout) : timeout_(timeout) {}

  void add(const std::string& path, Clock::time_point now);
  // Lost events (a queue overflow): due like a path.
  void add_overflow(Clock::time_point now);

  struct Due {
    std::vector<std::string> paths;  // in the order they first came
    bool overflow = false;
    bool empty() const { return paths.empty() && !overflow; }
  };
  Due take_due(Clock::time_point now);

  // When the next path becomes due; none when nothing waits.
  std::optional<Clock::time_point> next_due() const;

 private:
  struct Pending {
    Clock::time_point last;
    uint64_t order;
  };
  Clock::duration timeout_;
  std::unordered_map<std::string, Pending> pending_;
  std::optional<Clock::time_point> overflow_;
  uint64_t next_order_ = 0;
};

}  // namespace orvanta::scanner
