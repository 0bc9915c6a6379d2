#pragma once
// The library's query commands: song lists, artists, albums and composers,
// search, the folder browser and the maintenance views.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

void register_library_commands(commands::Registry& r);

// One registration per file, called by register_library_commands.
void register_song_list_commands(commands::Registry& r);
void register_browse_commands(commands::Registry& r);
void register_search_commands(commands::Registry& r);
void register_folder_commands(commands::Registry& r);
void register_maintenance_commands(commands::Registry& r);

}  // namespace orvanta::library
