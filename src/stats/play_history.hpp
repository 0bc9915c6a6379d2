#pragma once
// Recording a play: the song's play count and last-played time, and one row of
// the play history, written together.
#include <cstdint>

#include "lib/db.hpp"

namespace orvanta::stats {

// Both writes in one transaction: a failed history insert leaves no count behind.
void record_play(db::Connection& conn, int64_t song_id, int64_t now);
// The same writes inside the caller's transaction.
void write_play(db::Connection& conn, int64_t song_id, int64_t now);

}  // namespace orvanta::stats
