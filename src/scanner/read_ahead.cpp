#include "scanner/read_ahead.hpp"

#include <sched.h>

#include <algorithm>
#include <iostream>
#include <system_error>

namespace orvanta::scanner {

ReadAhead::ReadAhead(size_t count, size_t batch, size_t ahead, unsigned max_threads, ReadFn read)
    : count_(count),
      batch_(std::max<size_t>(batch, 1)),
      window_(batch_ * std::max<size_t>(ahead, 1)),
      max_threads_(std::min<size_t>(max_threads, count_ > 0 ? count_ - 1 : 0)),
      read_(std::move(read)),
      ring_(window_),
      filed_(std::max<size_t>(ahead, 1) + 1, 0) {
  threads_.reserve(max_threads_);
  add_reader();
}

bool ReadAhead::add_reader() {
  if (threads_.size() >= max_threads_) return false;
  try {
    threads_.emplace_back([this] { reader_main(); });
    return true;
  } catch (const std::system_error& e) {
    // The writer reads what the readers that did start leave.
    std::cerr << "scan: " << e.what() << std::endl;
    return false;
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  readers_cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned ReadAhead::default_threads() {
  long cores = 0;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  if (cores <= 0) cores = static_cast<long>(std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<long>(cores - 1, 1, 4));
}

void ReadAhead::reader_main() {
  std::unique_lock lk(mu_);
  for (;;) {
    readers_cv_.wait(lk, [this] { return stop_ || next_ >= count_ || next_ < taken_ + window_; });
    if (stop_ || next_ >= count_) return;
    read_one(next_++, lk);
  }
}

void ReadAhead::read_one(size_t i, std::unique_lock<std::mutex>& lk) {
  lk.unlock();
  Slot slot;
  try {
    slot.song = read_(i);
  } catch (...) {
    slot.error = std::current_exception();
  }
  lk.lock();
  ring_[i % window_] = std::move(slot);
  const size_t b = i / batch_;
  size_t& filed = filed_in_batch(b);
  ++filed;
  // The writer waits only for the batch after the last it took.
  if (b == taken_ / batch_ && filed == std::min(batch_, count_ - b * batch_)) writer_cv_.notify_one();
}

std::vector<library::ScannedSong> ReadAhead::take_batch() {
  std::unique_lock lk(mu_);
  if (taken_ >= count_) return {};
  const size_t end = std::min(taken_ + batch_, count_);
  size_t& filed = filed_in_batch(taken_ / batch_);
  // The readers did not keep up with the writer two batches running: one more.
  // The first batch is never read ahead, and a reader held up once (the machine
  // busy elsewhere) is no reason for a thread that stays to the end of the run.
  if (taken_ > 0) {
    unready_runs_ = filed < end - taken_ ? unready_runs_ + 1 : 0;
    if (unready_runs_ >= 2 && threads_.size() < max_threads_) {
      unready_runs_ = 0;
      lk.unlock();
      add_reader();
      lk.lock();
    }
  }
  while (filed < end - taken_) {
    if (next_ < end) {
      read_one(next_++, lk);
    } else {
      writer_cv_.wait(lk);
    }
  }
  std::vector<library::ScannedSong> out;
  out.reserve(end - taken_);
  for (size_t i = taken_; i < end; ++i) {
    Slot& slot = ring_[i % window_];
    if (slot.error) std::rethrow_exception(slot.error);
    out.push_back(std::move(slot.song));
    slot = Slot{};
  }
  filed = 0;
  taken_ = end;
  lk.unlock();
  readers_cv_.notify_all();
  return out;
}

}  // namespace orvanta::scanner
