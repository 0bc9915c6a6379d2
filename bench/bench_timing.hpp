#pragma once
// Repeated timing of one operation: p50 and p99 of the wall time, and p50 of the
// calling thread's CPU time (what the operation costs on a busy machine).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::bench {

// The options of the command benchmarks: [--db PATH] [--runs N] [--only PREFIX].
struct RunOptions {
  std::string keep;  // --db: the library file kept and reused, or empty
  std::string only;  // --only: the labels timed
  int runs = 15;
};

inline RunOptions read_run_options(int argc, char** argv) {
  RunOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--db" && i + 1 < argc)
      o.keep = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      o.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only" && i + 1 < argc)
      o.only = argv[++i];
  }
  return o;
}

struct Stats {
  double p50 = 0, p99 = 0;
  double cpu50 = 0;
};

inline double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One warm-up call, then `runs` timed calls, each after an untimed `before()`.
template <class F, class B>
Stats time_runs(int runs, F&& f, B&& before) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ms, cpu;
  f();
  for (int i = 0; i < runs; ++i) {
    before();
    auto t0 = Clock::now();
    double c0 = thread_cpu_ms();
    f();
    cpu.push_back(thread_cpu_ms() - c0);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  auto at = [](const std::vector<double>& v, double q) {
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
  };
  return {at(ms, 0.5), at(ms, 0.99), at(cpu, 0.5)};
}

template <class F>
Stats time_runs(int runs, F&& f) {
  return time_runs(runs, std::forward<F>(f), [] {});
}

}  // namespace orvanta::bench
