#pragma once
// Measuring one song: integrated loudness (LUFS) and sample peak (linear).
#include <string>
#include <variant>

namespace orvanta::loudness {

struct Measured {
  double loudness = 0;
  double peak = 0;
};
// The pair, or a failure text (never shown; a failure only marks the song failed).
using MeasureResult = std::variant<Measured, std::string>;

// The ReplayGain track gain when the tag has one, else decode_and_measure.
MeasureResult measure_loudness(const std::string& path);

// Decodes the file's first audio track with FFmpeg and measures it with libebur128.
MeasureResult decode_and_measure(const std::string& path);

}  // namespace orvanta::loudness
