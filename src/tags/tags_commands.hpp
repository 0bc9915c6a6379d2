#pragma once
// The page's tag commands: reading, writing with undo, clean-up and lyrics.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::tags {
void register_tags_commands(commands::Registry& r);
}
