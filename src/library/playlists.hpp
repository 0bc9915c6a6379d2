#pragma once
// Playlists: the record as the page receives it, and the commands that list,
// show, create, edit and remove playlists (their queries: playlist_queries.hpp).
#include "lib/json.hpp"
#include "library/playlist_queries.hpp"

namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

Json playlist_json(const Playlist& p);

void register_playlist_commands(commands::Registry& r);

}  // namespace orvanta::library
