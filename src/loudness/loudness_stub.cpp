// Placeholder until the loudness analysis lands: the scan calls this at the end of every run.
#include "loudness/loudness_job.hpp"

#include "lib/app_state.hpp"

namespace orvanta::loudness {

void start_loudness_analysis(AppState& state) { state.loudness_running.store(false, std::memory_order_release); }

}  // namespace orvanta::loudness
