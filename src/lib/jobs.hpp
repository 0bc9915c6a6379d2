#pragma once
// Background work with one owner: each job runs on a joinable thread held here
// until it ends, and one stop request reaches every job. A finished job's thread
// is joined when the next one starts, so they never pile up.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace orvanta {

// Thrown by a job's body that saw the stop request, to end it early and quietly.
struct JobStopped {};

// One kind of job's state: whether a run is under way, whether the run is asked
// to cancel, and whether one more run is wanted after it.
struct JobState {
  std::atomic<bool> running{false};
  std::atomic<bool> cancel{false};
  std::atomic<bool> again{false};
};

class Jobs {
 public:
  using Body = std::function<void(std::stop_token)>;

  Jobs() = default;
  // Asks every job to stop and waits for them.
  ~Jobs();
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;

  // Runs the body on a thread of its own with the owner's stop token; what it
  // throws is dropped. False, with nothing started, once stop has been asked.
  // Throws std::system_error when the system can start no thread.
  bool start(Body body);

  // Asks every job, running or to come, to stop; nothing starts afterwards.
  void request_stop();
  bool stop_requested() const { return stop_.stop_requested(); }
  std::stop_token stop_token() const { return stop_.get_token(); }

  // Waits for every job started to end.
  void join();
  void stop() {
    request_stop();
    join();
  }

  // Waits until no job runs; false when the time ran out first.
  bool wait_idle(std::chrono::milliseconds timeout);
  size_t running() const;

  // The state of one kind of job, named by the feature that runs it; made on
  // first use and kept as long as the owner.
  JobState& state(std::string_view kind);

 private:
  struct Entry {
    std::jthread thread;
    bool done = false;
  };
  // The entries whose bodies have ended; the caller joins them by dropping them.
  std::list<Entry> take_finished();

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::stop_source stop_;
  std::list<Entry> entries_;
  size_t live_ = 0;
  std::map<std::string, std::unique_ptr<JobState>, std::less<>> states_;
};

}  // namespace orvanta
