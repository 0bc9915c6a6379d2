#include "audio_layout/output_channels.hpp"

#include "audio_layout/channel_labels.hpp"
#include "audio_layout/pulse_sink.hpp"
#include "lib/commands.hpp"

namespace orvanta::audio_layout {

namespace {
// The page asks often (on focus, on device changes, every 15 s while playing):
// a missing sound server must not hold a command thread for long.
constexpr std::chrono::milliseconds kPulseTimeout{1000};
}  // namespace

Json output_channel_labels() {
  Json out = Json::array();
  try {
    auto positions = default_sink_channel_map(kPulseTimeout);
    if (!positions) return out;
    for (uint32_t label : core_audio_labels(*positions)) out.push_back(label);
  } catch (...) {
    return Json::array();
  }
  return out;
}

void register_audio_layout_commands(commands::Registry& r) {
  // Talks to the sound server: run where waiting is expected.
  r.add(
      "output_channel_labels", [](commands::Call&) -> Json { return output_channel_labels(); },
      commands::Pool::Blocking);
}

}  // namespace orvanta::audio_layout
