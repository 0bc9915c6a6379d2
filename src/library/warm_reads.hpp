#pragma once
// Start-up warming of the lists the page opens on.
#include <string>

#include "lib/app_state.hpp"

namespace orvanta::library {

// Computes, in the background and on a connection of its own, the song list in
// title order and the album grid by name, the page's first views: the answers
// wait in the read cache while the page is still loading, and a command asking
// for them meanwhile waits for them instead of computing them again. The main
// connection stays free, so warming never delays another command. The state
// must outlive the task (the program's state lives until the process ends).
void warm_library_reads(AppState& state);

// The kept reads warming fills (song_list.cpp, browse.cpp).
void warm_song_order(AppState& app, db::Connection& side, const std::string& sort, bool desc);
void warm_album_list(AppState& app, db::Connection& side, const std::string& sort);

}  // namespace orvanta::library
