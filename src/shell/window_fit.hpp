#pragma once
// The size a window opens at, or keeps when restored: its own size, cut to the
// monitor's work area, but never below its minimum.
namespace orvanta::shell {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// `room` is the work area less the window's frame (title bar, borders); a side of
// zero or less is unknown and leaves that side as wanted.
WindowSize fit_window_size(WindowSize wanted, WindowSize minimum, WindowSize room);

}  // namespace orvanta::shell
