/*
 * Fits width and height independently.
 */
#include "shell/window_fit.hpp"

#include <algorithm>

namespace orvanta::shell {

namespace {

int fit_side(int wanted, int minimum, int room) {
  // With 1200 wanted and a minimum of 800, room 1000 gives 1000, room 700 gives 800 and room 0
  // gives 1200.
  int side = room > 0 ? std::min(wanted, room) : wanted;
  return std::max(side, minimum);
}

}  // namespace

WindowSize fit_window_size(WindowSize wanted, WindowSize minimum, WindowSize room) {
  return {fit_side(wanted.width, minimum.width, room.width), fit_side(wanted.height, minimum.height, room.height)};
}

}  // namespace orvanta::shell
