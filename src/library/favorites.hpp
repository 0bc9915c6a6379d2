#pragma once
// The user's own marks on songs: star ratings and the favourite flag.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

// rate_song, favorite_toggle, favorite_songs.
void register_favorite_commands(commands::Registry& r);

}  // namespace orvanta::library
