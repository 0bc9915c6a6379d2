#pragma once
// The background loudness analysis of songs whose loudness is pending.
namespace orvanta {
struct AppState;
}

namespace orvanta::loudness {

// The job's thread entry: the caller has already set loudness_running with a
// swap that found it false; the job clears it on every way out.
void start_loudness_analysis(AppState& state);

}  // namespace orvanta::loudness
