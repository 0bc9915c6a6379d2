// The read-ahead between a run's reader threads and its writer: every item read
// once and handed over in order and in whole batches, readers held to the window,
// readers added only while the writer waits, a read's exception handed to the
// writer, and stopping early.
#include "scanner/read_ahead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using orvanta::library::ScannedSong;
using orvanta::scanner::ReadAhead;

namespace {

struct Reads {
  explicit Reads(size_t n) : times(std::make_unique<std::atomic<int>[]>(n)) {}
  std::unique_ptr<std::atomic<int>[]> times;
  std::atomic<size_t> started{0};
  std::atomic<size_t> highest{0};  // one past the highest item read

  ReadAhead::ReadFn fn() {
    return [this](size_t i) {
      times[i].fetch_add(1);
      size_t h = highest.load();
      while (h < i + 1 && !highest.compare_exchange_weak(h, i + 1)) {
      }
      started.fetch_add(1);  // after `highest`, which the waits read once this counts
      ScannedSong s;
      s.title = std::to_string(i);
      return s;
    };
  }
};

// Waits (bounded) until the readers have started `n` reads.
bool wait_started(const Reads& r, size_t n) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (r.started.load() < n) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(scanner_ReadAhead, EveryItemOnceInOrderAndInBatches) {
  struct Case {
    size_t count, batch, ahead;
    unsigned threads;
  } cases[] = {
      {0, 250, 2, 4},  {1, 250, 2, 4},    {7, 3, 1, 2},      {250, 250, 2, 4}, {251, 250, 2, 4},
      {1000, 7, 3, 8}, {1000, 250, 2, 0}, {1000, 250, 2, 1}, {999, 10, 1, 3},  {5, 1, 1, 16},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.count) + "/" + std::to_string(c.batch) + "/" + std::to_string(c.ahead) +
                              "/" + std::to_string(c.threads);
    Reads reads(c.count);
    ReadAhead ahead(c.count, c.batch, c.ahead, c.threads, reads.fn());
    EXPECT_LE(ahead.reader_count(), c.threads) << label;
    EXPECT_LT(ahead.reader_count(), std::max<size_t>(c.count, 1)) << label;
    size_t taken = 0;
    for (;;) {
      std::vector<ScannedSong> batch = ahead.take_batch();
      if (batch.empty()) break;
      EXPECT_EQ(batch.size(), std::min(c.batch, c.count - taken)) << label;
      for (const ScannedSong& s : batch) EXPECT_EQ(s.title, std::to_string(taken++)) << label;
      // Until the next batch is taken, nothing past the window is read.
      EXPECT_LE(reads.highest.load(), taken + c.batch * c.ahead) << label;
    }
    EXPECT_EQ(taken, c.count) << label;
    EXPECT_TRUE(ahead.take_batch().empty()) << label;
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(reads.times[i].load(), 1) << label << " item " << i;
  }
}

TEST(scanner_ReadAhead, ReadersFillTheWindowAndWaitThere) {
  const size_t count = 100, batch = 10, ahead_batches = 2;
  Reads reads(count);
  ReadAhead ahead(count, batch, ahead_batches, 4, reads.fn());
  ASSERT_GT(ahead.reader_count(), 0u);
  for (size_t taken = 0; taken < count; taken += batch) {
    // With the writer not taking, the readers read the whole window and stop at its end.
    const size_t window_end = std::min(count, taken + batch * ahead_batches);
    ASSERT_TRUE(wait_started(reads, window_end)) << taken;
    EXPECT_EQ(reads.highest.load(), window_end) << taken;
    EXPECT_EQ(ahead.take_batch().size(), batch);
    EXPECT_LE(reads.highest.load(), std::min(count, taken + batch + batch * ahead_batches));
  }
  // Every batch was read before the writer came for it: one reader was enough.
  EXPECT_EQ(ahead.reader_count(), 1u);
}

TEST(scanner_ReadAhead, MoreReadersWhenTheWriterWaits) {
  // Readers slower than the writer, whatever the machine's load: a reader thread
  // reads an item only once the writer itself has read one of the same batch, so
  // from the second batch on the writer finds every batch unread, and a reader is
  // added every second time, up to the bound.
  Reads reads(40);
  auto inner = reads.fn();
  const auto writer = std::this_thread::get_id();
  std::mutex m;
  std::condition_variable writer_read;
  long writer_batch = -1;  // the last batch the writer read an item of
  ReadAhead ahead(40, 4, 2, 3, [&](size_t i) {
    const long batch = static_cast<long>(i / 4);
    {
      std::unique_lock lk(m);
      if (std::this_thread::get_id() == writer) {
        writer_batch = std::max(writer_batch, batch);
        writer_read.notify_all();
      } else {
        writer_read.wait(lk, [&] { return writer_batch >= batch; });
      }
    }
    return inner(i);
  });
  EXPECT_EQ(ahead.reader_count(), 1u);
  size_t taken = 0;
  while (!ahead.take_batch().empty()) taken += 4;
  EXPECT_EQ(taken, 40u);
  EXPECT_EQ(ahead.reader_count(), 3u);
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(reads.times[i].load(), 1) << i;
}

TEST(scanner_ReadAhead, ReadErrorReachesTheWriterWithItsBatch) {
  for (unsigned threads : {0u, 3u}) {
    Reads reads(100);
    auto inner = reads.fn();
    ReadAhead ahead(100, 10, 2, threads, [&](size_t i) {
      if (i == 25) throw std::runtime_error("unreadable 25");
      return inner(i);
    });
    EXPECT_EQ(ahead.take_batch().size(), 10u);
    EXPECT_EQ(ahead.take_batch().size(), 10u);
    try {
      ahead.take_batch();
      ADD_FAILURE() << "no error, threads " << threads;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "unreadable 25");
    }
  }
}

TEST(scanner_ReadAhead, StopsWhenTheWriterGivesUp) {
  // Readers waiting at the window's end, or still reading, are stopped and joined.
  for (size_t taken_batches : {0u, 1u, 3u}) {
    Reads reads(10000);
    {
      ReadAhead ahead(10000, 50, 2, 4, reads.fn());
      for (size_t i = 0; i < taken_batches; ++i) EXPECT_EQ(ahead.take_batch().size(), 50u);
    }
    EXPECT_LE(reads.highest.load(), taken_batches * 50 + 100);
  }
}
