#pragma once
// The loudness job's body, with the measuring step replaceable for tests.
#include <cstdint>
#include <functional>
#include <string>

#include "loudness/measure.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::loudness {

using MeasureFn = std::function<MeasureResult(const std::string& path)>;

// Measures every present pending song in batches of 16 on two threads; on every
// way out clears the job's `running` and emits loudness-finished. Stops between
// songs when the jobs are asked to stop; the batch under way is then not written.
void run_loudness_analysis(AppState& state, const MeasureFn& measure);

void emit_loudness_progress(AppState& state, int64_t done, int64_t total);

}  // namespace orvanta::loudness
