#pragma once
// Playlists: the record as the page receives it, and the commands that list,
// show, create, edit and remove playlists (their queries: playlist_queries.hpp).
#include <cstddef>
#include <string>
#include <string_view>

#include "lib/json.hpp"
#include "library/playlist_queries.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

Json playlist_json(const Playlist& p);

// A normal list's or a mixtape's answer is kept as text in the read cache under
// this prefix and the list's id, at about this many bytes.
inline constexpr std::string_view kPlaylistTextKeyPrefix = "playlist:";
size_t playlist_text_bytes(const std::string& text);

// Warming (app/warming.cpp): the texts of the longest normal lists and mixtapes
// computed ahead on `side`, a connection of its own, and kept in the read cache
// for their first open, as the command keeps them after an open. Lists under
// 2,000 entries are left out, and at most 20,000 entries' worth (about 10 MB of
// text) is kept.
void warm_long_lists(AppState& app, db::Connection& side);

// The same as a job of the app's, after a write that changes what those lists
// show (a play, a rating, a scan): their next open is answered from the kept
// text again instead of reading 10,000 songs afresh. An open never waits for
// it: meanwhile it answers from a text still right for the data (after a play
// or a rating, the one mended by listening_writes.hpp) or reads on its own.
void warm_long_lists_again(AppState& app);

void register_playlist_commands(commands::Registry& r);

}  // namespace orvanta::library
