#pragma once
// The library scan: walks every library folder, reads new and changed files,
// marks vanished ones missing, and reports progress with events.
namespace orvanta {
struct AppState;
}

namespace orvanta::scanner {

// Starts one scan on a thread of its own unless one is running (scan_running).
void start_library_scan(AppState& state);

}  // namespace orvanta::scanner
