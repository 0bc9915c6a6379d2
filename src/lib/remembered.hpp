#pragma once
// Read-only commands answered again from the read cache while the database is
// unchanged: the artist list, the album grid, the song order and the like are
// asked for over and over while the user browses a library that does not move.
#include "lib/commands.hpp"
#include "lib/data_versions.hpp"

namespace orvanta::commands {

// Wraps a body whose answer depends on nothing but its arguments and the
// database (no clock, no files, no settings outside the database). `reads`: the
// aspects of the data the answer depends on; everything unless the answer can
// show no play count, rating, favourite or loudness and is not ordered by one.
Body remembered(Body body, Reads reads = Reads::everything());

// About how many bytes a JSON value holds in memory.
size_t json_bytes(const Json& j);

}  // namespace orvanta::commands
