#pragma once
// The library's clean-up batch after rows changed (albums, artists, genres and
// composers left without songs), shared with the scan.
#include "lib/db.hpp"

namespace orvanta::tags {

// Runs on a connection with no transaction open (the batch carries its own).
void run_library_tidy(db::Connection& conn);

}  // namespace orvanta::tags
