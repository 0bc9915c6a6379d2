#pragma once
// Writes of one song's listening columns (a play, a rating, a favourite) that
// carry the playlists' kept texts over to what they leave: the kept texts of
// the version before are mended (listening_text.hpp) and kept at the version
// after, so the next open of a long list answers from them at once instead of
// reading 10,000 songs again or waiting for the warming the write sets off.
#include <cstdint>
#include <functional>

#include "lib/app_state.hpp"

namespace orvanta::library {

// Runs `write` on the main connection inside a write transaction of its own,
// then mends the kept playlist texts and warms the long lists again (for any
// not kept). `write` changes the listening columns of `song_id` alone (and may
// add to the play history); a change of anything else is seen in the counts and
// nothing is carried over. Throws what `write` throws, with nothing written.
void write_song_listening(AppState& app, int64_t song_id, const std::function<void(db::Connection&)>& write);

}  // namespace orvanta::library
