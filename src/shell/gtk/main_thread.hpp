#pragma once
// GTK is touched on the main thread only. These helpers hand work to it from any
// thread; on the main thread itself they run the work at once.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "lib/app_error.hpp"

namespace orvanta::gtk {

// Remembers the calling thread as the main thread (called once, before GTK starts).
void mark_main_thread();
bool on_main_thread();

// Called when the main loop has ended: whoever still waits for main-thread work
// gets an error instead of waiting for ever (the program is quitting).
void mark_main_loop_ended();
bool main_loop_ended();

// Waits for main-thread work; throws AppError(Shell) once the main loop has ended.
template <class T>
T wait_for_main(std::future<T>& future) {
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (main_loop_ended()) throw AppError::shell("Orvanta is quitting");
  }
  return future.get();
}

// Queues `work` on the main loop (g_main_context_invoke); returns at once. An
// exception escaping `work` is printed as "shell: ..." and dropped.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result; its exception is
// rethrown here.
template <class T>
T run_on_main(std::function<T()> work) {
  if (on_main_thread()) return work();
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  post_to_main([promise, work = std::move(work)] {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return wait_for_main(future);
}

// Turns the main loop until `finished` holds (the main thread waiting for its own work).
void turn_main_loop_until(const std::function<bool()>& finished);

// Starts an asynchronous piece of main-thread work that reports through `done`
// (called once, on the main thread) and waits for that report. On the main
// thread itself the main loop keeps turning while it waits.
template <class T>
T await_on_main(std::function<void(std::function<void(T)> done)> start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  std::function<void(T)> done = [promise](T value) { promise->set_value(std::move(value)); };
  if (on_main_thread()) {
    start(done);
    turn_main_loop_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return future.get();
  }
  post_to_main([promise, start = std::move(start), done] {
    try {
      start(done);
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return wait_for_main(future);
}

}  // namespace orvanta::gtk
