#pragma once
// The page's export and sharing commands: export_songs, cancel_export,
// reveal_export, eject_export_drive, copy_songs_to_clipboard and save_png.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::exports {
void register_export_commands(commands::Registry& r);
}
