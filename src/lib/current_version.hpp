#pragma once
// The data version a read would see now, without the main connection. A look-up
// in the read cache needs only the version; read on a small connection of its
// own, it does not wait behind a command that holds the main connection for a
// long read or a write (at start-up, the first page of songs while the album
// grid is already kept). Every write commits before its lock is let go, so the
// committed version read here is the one a reader taking the main connection
// would see.
#include <optional>

#include "lib/app_state.hpp"
#include "lib/data_versions.hpp"

namespace orvanta {

// The version by the change counts; none when the database has none (the
// versions of a database without them belong to one connection each) or the
// reading connection cannot be opened.
std::optional<DataVersion> current_version(AppState& app);

}  // namespace orvanta
