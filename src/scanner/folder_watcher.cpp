/*
 * Runs two threads around one debouncer guarded by m_. The reader sleeps in poll on inotify, the
 * wake descriptor and the mount table, and files changed paths with the current time; the delivery
 * thread sleeps on cv_ until a batch is due and passes it to the handler. Folders are added before
 * start(), because the reader then uses the tree without a lock.
 */
#include "scanner/folder_watcher.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <iostream>

#include "lib/app_error.hpp"

namespace orvanta::scanner {

// The grace is a tenth of the debounce, at most 200 ms: 1000 ms gives 100 ms, 5000 ms gives 200
// ms.
FolderWatcher::FolderWatcher(std::chrono::milliseconds debounce, Handler handler)
    : handler_(std::move(handler)),
      grace_(std::min<Debouncer::Clock::duration>(debounce / 10, std::chrono::milliseconds(200))),
      debouncer_(debounce) {
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw AppError::msg(os_error_text(errno));
  // poll reports a change of the mount table as POLLPRI on this file.
  mounts_.reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
}

// The wake descriptor is closed only after both threads are joined, since the reader polls it.
FolderWatcher::~FolderWatcher() {
  stop();
  if (reader_.joinable()) reader_.join();
  if (delivery_.joinable()) delivery_.join();
  ::close(wake_fd_);
}

void FolderWatcher::watch(const std::string& root) { tree_.add_root(root); }

void FolderWatcher::start() {
  reader_ = std::thread([this] { reader_main(); });
  try {
    delivery_ = std::thread([this] { delivery_main(); });
  } catch (...) {
    // The reader already runs, so it is ended here and a failed start leaves no thread behind.
    stop();
    reader_.join();
    throw;
  }
}

void FolderWatcher::stop() {
  // Only the first request gets past this, so the destructor may call stop() again.
  if (!stop_.request_stop()) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t w = ::write(wake_fd_, &one, sizeof one);
  // The delivery thread checks for a stop and begins its wait under this lock; without it the
  // notice could fall between the two and be lost.
  std::lock_guard lk(m_);
  cv_.notify_all();
}

void FolderWatcher::recheck() {
  recheck_.store(true, std::memory_order_release);
  uint64_t one = 1;
  [[maybe_unused]] ssize_t w = ::write(wake_fd_, &one, sizeof one);
}

void FolderWatcher::reader_main() {
  try {
    alignas(alignof(inotify_event)) char buf[64 * 1024];
    while (!stop_.stop_requested()) {
      // A descriptor below zero is left out by poll.
      pollfd fds[3] = {{tree_.fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}, {mounts_.get(), POLLPRI, 0}};
      int r = ::poll(fds, 3, -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      InotifyTree::Changes changes;
      if (fds[1].revents) {
        if (stop_.stop_requested()) break;
        uint64_t count = 0;
        // The counter is emptied before the recheck flag is taken, so a request that comes later
        // makes poll return again.
        [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
      }
      // The events read first, so a folder that went away is known as away.
      if (fds[0].revents & POLLIN) {
        for (;;) {
          ssize_t n = ::read(tree_.fd(), buf, sizeof buf);
          if (n <= 0) break;
          tree_.process(buf, static_cast<size_t>(n), changes);
        }
      }
      bool asked = recheck_.exchange(false, std::memory_order_acq_rel);
      if (asked || (fds[2].revents & (POLLPRI | POLLERR))) tree_.recheck_roots(changes);
      if (changes.paths.empty() && !changes.overflow) continue;
      auto now = Debouncer::Clock::now();
      std::lock_guard lk(m_);
      // Only an idle delivery thread needs waking: new events are never due before those already
      // waiting.
      bool was_idle = !debouncer_.next_due().has_value();
      for (const auto& p : changes.paths) debouncer_.add(p, now);
      if (changes.overflow) debouncer_.add_overflow(now);
      if (was_idle) cv_.notify_all();
    }
  } catch (const std::exception& e) {
    std::cerr << "watcher: " << e.what() << std::endl;
  } catch (...) {
  }
}

void FolderWatcher::delivery_main() {
  try {
    std::unique_lock lk(m_);
    while (!stop_.stop_requested()) {
      // Asked afresh after each wait, since another event for the same path moves its due time.
      auto due_at = debouncer_.next_due();
      if (!due_at) {
        cv_.wait(lk);
        continue;
      }
      // A little past the first due path, so the paths of one burst that came
      // a moment apart go out together.
      if (Debouncer::Clock::now() < *due_at + grace_) {
        cv_.wait_until(lk, *due_at + grace_);
        continue;
      }
      Debouncer::Due due = debouncer_.take_due(Debouncer::Clock::now());
      if (due.empty()) continue;
      lk.unlock();
      try {
        // An exception from the handler ends this batch only; the loop goes on.
        handler_(WatchBatch{std::move(due.paths), due.overflow}, stop_.get_token());
      } catch (...) {
      }
      lk.lock();
    }
  } catch (const std::exception& e) {
    std::cerr << "watcher: " << e.what() << std::endl;
  } catch (...) {
  }
}

}  // namespace orvanta::scanner
