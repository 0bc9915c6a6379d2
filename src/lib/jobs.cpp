#include "lib/jobs.hpp"

namespace orvanta {

Jobs::~Jobs() { stop(); }

std::list<Jobs::Entry> Jobs::take_finished() {
  std::list<Entry> finished;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (it->done) finished.splice(finished.end(), entries_, it);
    it = next;
  }
  return finished;
}

bool Jobs::start(Body body) {
  // Declared before the lock: the finished threads are joined after it is released.
  std::list<Entry> finished;
  std::unique_lock lk(m_);
  if (stop_.stop_requested()) return false;
  finished = take_finished();
  auto entry = entries_.emplace(entries_.end());
  ++live_;
  try {
    entry->thread = std::jthread([this, entry, body = std::move(body), token = stop_.get_token()] {
      try {
        body(token);
      } catch (...) {
      }
      // The entry is touched under the lock only, and not after this.
      std::lock_guard done_lk(m_);
      entry->done = true;
      --live_;
      cv_.notify_all();
    });
  } catch (...) {
    entries_.erase(entry);
    --live_;
    throw;
  }
  return true;
}

void Jobs::request_stop() {
  // Not under the lock: a job that starts meanwhile gets the token already
  // stopped, and join() still waits for it.
  stop_.request_stop();
}

void Jobs::join() {
  std::unique_lock lk(m_);
  for (;;) {
    cv_.wait(lk, [&] { return live_ == 0; });
    if (entries_.empty()) return;
    std::list<Entry> finished = take_finished();
    lk.unlock();
    finished.clear();
    lk.lock();
  }
}

bool Jobs::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lk(m_);
  return cv_.wait_for(lk, timeout, [&] { return live_ == 0; });
}

size_t Jobs::running() const {
  std::lock_guard lk(m_);
  return live_;
}

JobState& Jobs::state(std::string_view kind) {
  std::lock_guard lk(m_);
  auto it = states_.find(kind);
  if (it == states_.end()) it = states_.emplace(std::string(kind), std::make_unique<JobState>()).first;
  return *it->second;
}

}  // namespace orvanta
