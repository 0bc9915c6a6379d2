/*
 * Works out how many seconds a tape side holds and which side a song goes on, either as named or
 * by the lengths already there.
 */
#include "library/mixtape_sides.hpp"

#include "lib/json_input.hpp"

namespace orvanta::library {

double side_capacity(const std::optional<std::string>& meta) {
  constexpr double kDefault = 1800.0;
  if (!meta) return kDefault;
  std::optional<Json> j = read_outside_json(*meta);
  if (!j || !j->is_object()) return kDefault;
  auto it = j->find("tape");
  if (it == j->end() || !it->is_number()) return kDefault;
  return it->get<double>() * 0.5 * 60.0;
}

std::string requested_side(const std::string& side) { return side == "B" ? "B" : "A"; }

std::string automatic_side(double side_a_seconds, double side_b_seconds, double song_seconds, double capacity) {
  if (side_b_seconds != 0.0) return "B";
  // With a capacity of 1800, 1700 + 100 stays on A and 1700 + 101 goes to B.
  if (side_a_seconds + song_seconds > capacity) return "B";
  return "A";
}

}  // namespace orvanta::library
