#pragma once
// The ReplayGain shortcut: a track gain in the file's tag gives the loudness
// without decoding (loudness = -18 - gain).
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::loudness {

// A tag text to its number: outer white space trimmed, trailing letters and white
// space (a unit such as dB) removed, then the rest must be a whole decimal number
// with optional sign, point and exponent. Locale-independent; only finite values.
std::optional<double> parse_gain_text(std::string_view text);

struct GainMeasure {
  double loudness = 0;
  double peak = 1.0;
};

// From the file's chosen tag; nullopt when it has no usable track gain or the
// tags cannot be read.
std::optional<GainMeasure> replaygain_from_tags(const std::string& path);

}  // namespace orvanta::loudness
