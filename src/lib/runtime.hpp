#pragma once
// The task runtime: one pool for command tasks, one for blocking work.
#include <functional>
#include <future>
#include <type_traits>

namespace orvanta::runtime {

void post_command(std::function<void()> task);
void post_blocking(std::function<void()> task);

// Runs f on the blocking pool and waits for its result (network waits, scan_lock waits).
template <class F>
auto run_blocking(F f) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
  auto fut = task->get_future();
  post_blocking([task] { (*task)(); });
  return fut.get();
}

}  // namespace orvanta::runtime
