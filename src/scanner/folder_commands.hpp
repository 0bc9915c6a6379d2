#pragma once
// The library folder commands and purging missing songs.
#include <cstdint>

namespace orvanta {
struct AppState;
namespace commands {
class Registry;
}
}  // namespace orvanta

namespace orvanta::scanner {

// set_music_folder, add_library_folders, remove_library_folder,
// set_watch_enabled, rescan_library and purge_missing.
void register_scanner_commands(commands::Registry& r);

// Deletes every song marked missing, tidies the library and emits
// library-changed; returns how many songs went.
int64_t purge_missing(AppState& state);

}  // namespace orvanta::scanner
