#pragma once
// The background loudness analysis of songs whose loudness is pending.
#include <string_view>

namespace orvanta {
struct AppState;
struct JobState;
}  // namespace orvanta

namespace orvanta::loudness {

inline constexpr std::string_view kLoudnessJob = "loudness";
// Its state among the jobs: `running` while a run is under way.
JobState& loudness_job(AppState& state);

// The job's thread entry: the caller has already set `running` with a swap that
// found it false; the job clears it on every way out.
void start_loudness_analysis(AppState& state);

}  // namespace orvanta::loudness
