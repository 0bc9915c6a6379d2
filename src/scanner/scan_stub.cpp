// Placeholder until the scan and the watcher land: start-up calls these when a
// library folder exists.
#include "scanner/scan_job.hpp"
#include "scanner/watcher.hpp"

namespace orvanta::scanner {

void start_library_scan(AppState&) {}
void start_folder_watcher(AppState&) {}

}  // namespace orvanta::scanner
