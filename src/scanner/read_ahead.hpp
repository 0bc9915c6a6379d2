#pragma once
// Reading a run's files ahead of the one thread that writes them. Reader threads
// of their own read at most `ahead` batches past the last batch the writer took,
// then sleep until it takes the next one: with a writer slower than the readers,
// they never run far ahead and wait without spinning. There is one reader at
// first, and one more each time the writer finds its next batch not yet read
// twice in a row, up to a bound: as many as the writer can absorb, and no more threads competing
// for the allocator and the caches than that. The writer takes the records batch
// by batch in item order; while its batch is not ready it reads the batch's
// items no reader has started, so a run with no reader threads (one item, or
// none could be started) still reads everything.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "library/upsert.hpp"

namespace orvanta::scanner {

class ReadAhead {
 public:
  using ReadFn = std::function<library::ScannedSong(size_t index)>;

  // Reads items 0..count-1 with `read`, called on the reader threads (and the
  // writer's) at the same time for different items. Starts at most
  // `max_threads` readers, and fewer than the items.
  ReadAhead(size_t count, size_t batch, size_t ahead, unsigned max_threads, ReadFn read);
  // Stops the readers once the items they are reading are read, and joins them.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next batch's records in item order: `batch` of them, fewer for the last
  // batch, none once every item was taken. What the read of one of its items
  // threw is thrown here.
  std::vector<library::ScannedSong> take_batch();

  // How many reader threads started so far.
  size_t reader_count() const { return threads_.size(); }

  // The most readers a scan uses: the cores this process may run on, less the
  // writer's, at least one and at most four.
  static unsigned default_threads();

 private:
  struct Slot {
    library::ScannedSong song;
    std::exception_ptr error;
  };

  void reader_main();
  // Starts one more reader unless the bound is reached; false when none started.
  bool add_reader();
  // Reads item i with lk released, then files it under lk.
  void read_one(size_t i, std::unique_lock<std::mutex>& lk);
  size_t& filed_in_batch(size_t batch_index) { return filed_[batch_index % filed_.size()]; }

  const size_t count_;
  const size_t batch_;
  const size_t window_;  // items past the last one taken that may be read
  const size_t max_threads_;
  ReadFn read_;

  std::mutex mu_;
  std::condition_variable readers_cv_;  // the window moved on, or stop
  std::condition_variable writer_cv_;   // the batch the writer waits for is read
  size_t next_ = 0;                     // the first item no thread has started
  size_t taken_ = 0;                    // items handed to the writer
  bool stop_ = false;
  int unready_runs_ = 0;       // batches in a row the writer found not yet read
  std::vector<Slot> ring_;     // item i's record in ring_[i % window_]
  std::vector<size_t> filed_;  // per batch in the window, its items read so far
  std::vector<std::thread> threads_;
};

}  // namespace orvanta::scanner
