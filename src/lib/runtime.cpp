/*
 * Runs tasks on two separate thread pools, each made on first use, so that blocking waits do not
 * use up the threads that serve commands.
 */
#include "lib/runtime.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <thread>

namespace orvanta::runtime {

namespace {
boost::asio::thread_pool& command_pool() {
  // hardware_concurrency may return 0 when the count is unknown; the pool then has four threads.
  static boost::asio::thread_pool pool(std::max(4u, std::thread::hardware_concurrency()));
  return pool;
}
boost::asio::thread_pool& blocking_pool() {
  static boost::asio::thread_pool pool(32);
  return pool;
}
// Every task catches everything: an exception escaping a pool thread ends the process.
std::function<void()> guarded(std::function<void()> task) {
  return [task = std::move(task)] {
    try {
      task();
    } catch (...) {
    }
  };
}
}  // namespace

void post_command(std::function<void()> task) { boost::asio::post(command_pool(), guarded(std::move(task))); }
void post_blocking(std::function<void()> task) { boost::asio::post(blocking_pool(), guarded(std::move(task))); }

}  // namespace orvanta::runtime
