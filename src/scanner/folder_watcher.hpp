#pragma once
// The debounced folder watcher: a reader thread drains inotify into the
// debouncer (and keeps draining while a batch is being handled); a delivery
// thread hands each due batch to the handler. Dropping it stops both. The
// reader also looks at the library folders again when the system's mounts
// change, so a folder on a drive mounted again is watched again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "lib/unique_fd.hpp"
#include "scanner/debouncer.hpp"
#include "scanner/inotify_tree.hpp"

namespace orvanta::scanner {

struct WatchBatch {
  std::vector<std::string> paths;
  bool overflow = false;  // the kernel dropped events: what changed is unknown
};

class FolderWatcher {
 public:
  // The handler runs on the delivery thread, one batch at a time; `stop` is
  // requested when the watcher is being dropped.
  using Handler = std::function<void(const WatchBatch&, std::stop_token stop)>;

  FolderWatcher(std::chrono::milliseconds debounce, Handler handler);  // throws AppError(Msg)
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Before start(): watches a folder tree, or looks out for it while it is not
  // there. Throws AppError(Msg) when a folder that is there cannot be watched.
  void watch(const std::string& root);
  void start();
  // Asks the reader to look at every library folder again (InotifyTree::recheck_roots).
  void recheck();
  // Asks both threads to end without waiting for them; from here on no batch
  // is handed out. The destructor waits.
  void stop();

 private:
  void reader_main();
  void delivery_main();

  InotifyTree tree_;
  Handler handler_;
  Debouncer::Clock::duration grace_;
  int wake_fd_ = -1;
  UniqueFd mounts_;  // the mount table, readable for poll; none when it cannot be opened
  std::atomic<bool> recheck_{false};
  std::stop_source stop_;
  std::mutex m_;
  std::condition_variable cv_;
  Debouncer debouncer_;
  std::thread reader_, delivery_;
};

}  // namespace orvanta::scanner
