#pragma once
// The `output_channel_labels` command: the speaker label of each output channel
// of the default sound device, for the page's 5.1 upmix.
#include "lib/json.hpp"

namespace orvanta::commands {
class Registry;
}

namespace orvanta::audio_layout {

// A JSON array of label numbers in channel order; [] when no layout is known.
Json output_channel_labels();

void register_audio_layout_commands(commands::Registry& r);

}  // namespace orvanta::audio_layout
