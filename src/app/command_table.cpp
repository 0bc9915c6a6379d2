// Every command of the program, registered by the folder that owns its feature.
#include "app/command_table.hpp"

#include "audio_layout/output_channels.hpp"
#include "export/export_commands.hpp"
#include "library/favorites.hpp"
#include "library/library_commands.hpp"
#include "library/playlists.hpp"
#include "library/settings_commands.hpp"
#include "loudness/loudness_commands.hpp"
#include "radio/radio_commands.hpp"
#include "receiver/receiver_commands.hpp"
#include "scanner/folder_commands.hpp"
#include "scanner/song_refresh.hpp"
#include "shell/tray.hpp"
#include "shell/window_commands.hpp"
#include "stats/stats_commands.hpp"
#include "tags/tags_commands.hpp"

namespace orvanta::commands {

// Works on whatever registry it is handed and adds to it, so it can also fill a table other than
// the shared one.
void register_all_commands(Registry& r) {
  library::register_settings_commands(r);
  shell::register_tray_commands(r);
  shell::register_window_commands(r);
  audio_layout::register_audio_layout_commands(r);
  library::register_library_commands(r);
  library::register_favorite_commands(r);
  library::register_playlist_commands(r);
  stats::register_stats_commands(r);
  // The only registration that takes more than the registry: the tag commands receive the
  // scanner's song refresh as an argument.
  tags::register_tags_commands(r, scanner::refresh_songs);
  loudness::register_loudness_commands(r);
  scanner::register_scanner_commands(r);
  receiver::register_receiver_commands(r);
  exports::register_export_commands(r);
  radio::register_radio_commands(r);
}

const Registry& registry() {
  // A function-local static is initialised once even when several threads make the first call
  // together, and the lambda fills the table before r exists, so no caller sees it half
  // registered. If a registration throws, the next call starts again.
  static Registry r = [] {
    Registry x;
    register_all_commands(x);
    return x;
  }();
  return r;
}

}  // namespace orvanta::commands
