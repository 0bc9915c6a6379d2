#pragma once
// The page's tag commands: reading, writing with undo, clean-up and lyrics.
#include "tags/tag_edits.hpp"

namespace orvanta::commands {
class Registry;
}

namespace orvanta::tags {
// `refresh` reads written files again into the library (the scanner's refresh).
void register_tags_commands(commands::Registry& r, SongRefresher refresh);
}  // namespace orvanta::tags
