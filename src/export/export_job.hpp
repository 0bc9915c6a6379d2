#pragma once
// The export job: copies songs into a folder named after the export, under
// numbered names, with an .m3u playlist, reporting through export-progress and
// then export-finished or export-error.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/records.hpp"

namespace orvanta {
struct AppState;
struct JobState;
}  // namespace orvanta

namespace orvanta::exports {

inline constexpr std::string_view kExportJob = "export";
// Its state among the jobs: `running` while an export is under way, `cancel`
// when the page asked to cancel it.
JobState& export_job(AppState& app);

// Starts the job among the app's jobs. The caller has set `running`; when the
// thread cannot start, the flag is cleared again and AppError(Io) thrown. A stop
// request of the jobs ends it as a cancel does.
void start_export(AppState& app, std::vector<library::ExportEntry> songs, std::string name,
                  std::filesystem::path destination);

// Tests only: while set, starting the job's thread fails as when the system has
// no room for another thread.
void set_thread_start_fault_for_tests(bool fail);

// The job body, run to its end on the calling thread. Clears `running` on every
// way out, before its last event.
void run_export(AppState& app, const std::vector<library::ExportEntry>& songs, const std::string& name,
                const std::filesystem::path& destination);

}  // namespace orvanta::exports
