#include "shell/window_fit.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

TEST(shell_window_fit, CutsToTheWorkAreaButNotBelowTheMinimum) {
  const WindowSize main{1280, 820}, minimum{960, 620};
  struct Case {
    WindowSize room;
    WindowSize fitted;
  } cases[] = {
      {{1920, 1080}, {1280, 820}},  // room to spare: its own size
      {{1280, 800}, {1280, 800}},   // a 1280 x 800 screen without panels
      {{1280, 763}, {1280, 763}},   // less a title bar of 37 px
      {{1024, 600}, {1024, 620}},   // too low: the minimum height
      {{800, 500}, {960, 620}},     // smaller than the minimum on both sides
      {{1280, 820}, {1280, 820}},   // exactly its size
      {{0, 0}, {1280, 820}},        // work area unknown
      {{1100, -1}, {1100, 820}},    // one side unknown
  };
  for (const auto& c : cases) {
    WindowSize got = fit_window_size(main, minimum, c.room);
    EXPECT_EQ(got, c.fitted) << c.room.width << " x " << c.room.height << " gave " << got.width << " x " << got.height;
  }
}

}  // namespace
}  // namespace orvanta::shell
