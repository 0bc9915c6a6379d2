#pragma once
// The side a song goes on when it is added to a playlist, and a mixtape's side
// capacity from its label text.
#include <optional>
#include <string>

namespace orvanta::library {

// Seconds per side: half the tape's minutes, from the label's `tape` number;
// 1800 when the label is absent, not JSON, not an object, or has no numeric `tape`.
double side_capacity(const std::optional<std::string>& meta);

// The side named by the caller: "B" only for exactly "B", otherwise "A".
std::string requested_side(const std::string& side);

// The automatic choice for a mixtape: once side B holds any length everything goes
// to B; otherwise A while the song still fits (filling A exactly still fits).
std::string automatic_side(double side_a_seconds, double side_b_seconds, double song_seconds, double capacity);

}  // namespace orvanta::library
