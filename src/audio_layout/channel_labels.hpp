#pragma once
// Speaker labels of an output device, in the numbering the page's upmix expects
// (Core Audio's channel labels: 1 left, 2 right, 3 centre, 4 LFE, 5 left surround,
// 6 right surround, ...), made from a PulseAudio channel map.
#include <pulse/channelmap.h>

#include <cstdint>
#include <vector>

namespace orvanta::audio_layout {

// Label numbers used here.
inline constexpr uint32_t kLabelLeft = 1;
inline constexpr uint32_t kLabelRight = 2;
inline constexpr uint32_t kLabelCenter = 3;
inline constexpr uint32_t kLabelLfe = 4;
inline constexpr uint32_t kLabelLeftSurround = 5;
inline constexpr uint32_t kLabelRightSurround = 6;
inline constexpr uint32_t kLabelLeftCenter = 7;
inline constexpr uint32_t kLabelRightCenter = 8;
inline constexpr uint32_t kLabelCenterSurround = 9;
inline constexpr uint32_t kLabelTopCenterSurround = 12;
inline constexpr uint32_t kLabelVerticalHeightLeft = 13;
inline constexpr uint32_t kLabelVerticalHeightCenter = 14;
inline constexpr uint32_t kLabelVerticalHeightRight = 15;
inline constexpr uint32_t kLabelTopBackLeft = 16;
inline constexpr uint32_t kLabelTopBackCenter = 17;
inline constexpr uint32_t kLabelTopBackRight = 18;
inline constexpr uint32_t kLabelRearSurroundLeft = 33;
inline constexpr uint32_t kLabelRearSurroundRight = 34;
inline constexpr uint32_t kLabelMono = 42;
inline constexpr uint32_t kLabelDiscrete0 = 1u << 16;  // auxiliary channel N is kLabelDiscrete0 | N
inline constexpr uint32_t kLabelUnknown = 0xFFFFFFFFu;

// The label of each channel, in channel order. The surround pair is the side pair
// when the map has one (a 7.1 map's rear pair then becomes the rear surrounds),
// else the rear pair, so a 5.1 map reads 1 2 3 4 5 6 whether its surrounds are
// called side (PipeWire) or rear (PulseAudio).
std::vector<uint32_t> core_audio_labels(const std::vector<pa_channel_position_t>& positions);

}  // namespace orvanta::audio_layout
