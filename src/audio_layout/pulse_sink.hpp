#pragma once
// The channel map of the sound server's default sink, asked through libpulse
// (PulseAudio, or PipeWire's PulseAudio service).
#include <pulse/channelmap.h>

#include <chrono>
#include <optional>
#include <vector>

namespace orvanta::audio_layout {

// The positions of the default sink's channels, or nullopt when no sound server
// answers within the time-out, there is no default sink, or anything fails.
// Never starts a sound server. Blocks for at most about twice `timeout`.
std::optional<std::vector<pa_channel_position_t>> default_sink_channel_map(std::chrono::milliseconds timeout);

}  // namespace orvanta::audio_layout
