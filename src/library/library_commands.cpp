/*
 * Passes one registry to each group's registration function in turn, so callers need a single
 * call.
 */
#include "library/library_commands.hpp"

namespace orvanta::library {

void register_library_commands(commands::Registry& r) {
  register_song_list_commands(r);
  register_browse_commands(r);
  register_search_commands(r);
  register_folder_commands(r);
  register_maintenance_commands(r);
}

}  // namespace orvanta::library
