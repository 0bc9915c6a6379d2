#pragma once
// The desktop or headless shell that owns the main thread's event loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "lib/platform.hpp"

namespace orvanta {

class ShellBackend {
 public:
  virtual ~ShellBackend() = default;
  virtual Platform& platform() = 0;
  // Runs the event loop on the calling (main) thread. When the loop starts it
  // creates the main window on `main_url` (the desktop backend) and then calls
  // `on_ready` once on the main thread. Returns when the application quits.
  virtual void run_event_loop(const std::string& main_url, std::function<void()> on_ready) = 0;
  // Whether this backend shows windows (false: print the ready line instead).
  virtual bool headless() const = 0;
  // Asks the program already running on this data folder to show its main
  // window; true when it was asked (this start then ends).
  virtual bool hand_over_to_running() { return false; }
};

// What start-up tells a backend when it makes one: the program's data and cache folders.
struct BackendOptions {
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
};

// Makes the desktop backend, or returns nullptr when none can run (the program then runs headless).
using BackendFactory = std::function<std::unique_ptr<ShellBackend>(const BackendOptions&)>;

}  // namespace orvanta
