#pragma once
// No windows and no tray: set-up runs at once and the main thread waits until
// the program is asked to quit (tray Quit is absent; SIGINT or SIGTERM).
#include "lib/shell_backend.hpp"
#include "shell/headless_platform.hpp"

namespace orvanta::shell {

class HeadlessBackend : public ShellBackend {
 public:
  Platform& platform() override { return platform_; }
  void run_event_loop(const std::string&, std::function<void()> on_ready) override {
    on_ready();
    platform_.wait_until_quit();
  }
  bool headless() const override { return true; }

 private:
  HeadlessPlatform platform_;
};

}  // namespace orvanta::shell
