#pragma once
// Warming: reads computed ahead of the page's asks, in the background on a
// connection of their own (app/warming.cpp says which and when).
#include <functional>
#include <string>

#include "lib/app_state.hpp"

namespace orvanta::library {

using SideRead = std::function<void(AppState&, db::Connection&)>;

// Runs `read` on a read-only connection of its own, for a value kept ahead with
// compute_ahead (lib/read_cache.hpp). `what` names it in the log should it
// fail; nothing is lost then, the commands compute it.
void read_on_side(AppState& state, const std::string& what, const SideRead& read);

// The same in the background, as a job of the app's (the way out waits for it).
void warm_on_side(AppState& state, std::string what, SideRead read);

// The kept reads warming fills (song_list.cpp, browse.cpp): the song list in
// title order and the album grid by name, the page's first views. A command
// asking for one meanwhile waits for it, begun before it asked, instead of
// computing it again.
void warm_song_order(AppState& app, db::Connection& side, const std::string& sort, bool desc);
// The album grid is read from the answer kept at the last stop while the
// library is unchanged since (lib/kept_answers.hpp), else computed.
void warm_album_list(AppState& app, db::Connection& side, const std::string& sort);

// Keeps the album grid by name in the library file for the next start: the
// read cache's, or computed when it has none for the library as it is. `conn`
// is the main connection, held.
void keep_album_list_for_next_start(AppState& app, db::Connection& conn);

}  // namespace orvanta::library
