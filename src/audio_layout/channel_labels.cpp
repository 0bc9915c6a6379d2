/*
 * Translates a PulseAudio channel map into label numbers, one for each position and in the same
 * order, so index i of the result describes channel i. Most positions have a fixed label, looked
 * up in fixed_label. The side and rear pairs depend on the rest of the map, so core_audio_labels
 * settles them itself after one look at the whole list.
 */
#include "audio_layout/channel_labels.hpp"

#include <algorithm>

namespace orvanta::audio_layout {

namespace {

bool has(const std::vector<pa_channel_position_t>& positions, pa_channel_position_t p) {
  return std::find(positions.begin(), positions.end(), p) != positions.end();
}

// Side and rear left or right are left out on purpose: they would come back as kLabelUnknown here,
// so the caller must handle them first.
uint32_t fixed_label(pa_channel_position_t p) {
  switch (p) {
    case PA_CHANNEL_POSITION_MONO: return kLabelMono;
    case PA_CHANNEL_POSITION_FRONT_LEFT: return kLabelLeft;
    case PA_CHANNEL_POSITION_FRONT_RIGHT: return kLabelRight;
    case PA_CHANNEL_POSITION_FRONT_CENTER: return kLabelCenter;
    case PA_CHANNEL_POSITION_LFE: return kLabelLfe;
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER: return kLabelLeftCenter;
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER: return kLabelRightCenter;
    case PA_CHANNEL_POSITION_REAR_CENTER: return kLabelCenterSurround;
    case PA_CHANNEL_POSITION_TOP_CENTER: return kLabelTopCenterSurround;
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT: return kLabelVerticalHeightLeft;
    case PA_CHANNEL_POSITION_TOP_FRONT_CENTER: return kLabelVerticalHeightCenter;
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT: return kLabelVerticalHeightRight;
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT: return kLabelTopBackLeft;
    case PA_CHANNEL_POSITION_TOP_REAR_CENTER: return kLabelTopBackCenter;
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT: return kLabelTopBackRight;
    default: break;
  }
  // The auxiliary positions are consecutive in PulseAudio's enum, so the difference is the
  // channel's number: AUX3 gives 65536 | 3 = 65539.
  if (p >= PA_CHANNEL_POSITION_AUX0 && p <= PA_CHANNEL_POSITION_AUX31)
    return kLabelDiscrete0 | static_cast<uint32_t>(p - PA_CHANNEL_POSITION_AUX0);
  return kLabelUnknown;
}

}  // namespace

std::vector<uint32_t> core_audio_labels(const std::vector<pa_channel_position_t>& positions) {
  // One side channel is enough to move the rear pair to the rear surround labels.
  const bool has_side = has(positions, PA_CHANNEL_POSITION_SIDE_LEFT) || has(positions, PA_CHANNEL_POSITION_SIDE_RIGHT);
  std::vector<uint32_t> labels;
  labels.reserve(positions.size());
  for (pa_channel_position_t p : positions) {
    switch (p) {
      case PA_CHANNEL_POSITION_SIDE_LEFT: labels.push_back(kLabelLeftSurround); break;
      case PA_CHANNEL_POSITION_SIDE_RIGHT: labels.push_back(kLabelRightSurround); break;
      case PA_CHANNEL_POSITION_REAR_LEFT:
        // Front left, front right, rear left, rear right gives 1 2 5 6; a 7.1 map in the order
        // front pair, centre, LFE, rear pair, side pair gives 1 2 3 4 33 34 5 6.
        labels.push_back(has_side ? kLabelRearSurroundLeft : kLabelLeftSurround);
        break;
      case PA_CHANNEL_POSITION_REAR_RIGHT:
        labels.push_back(has_side ? kLabelRearSurroundRight : kLabelRightSurround);
        break;
      default: labels.push_back(fixed_label(p)); break;
    }
  }
  return labels;
}

}  // namespace orvanta::audio_layout
