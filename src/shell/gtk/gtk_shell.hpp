#pragma once
// The desktop backend: the GTK main loop on the main thread, the main window
// when the loop starts, then the set-up callback.
#include <memory>

#include "lib/shell_backend.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/gtk/single_instance.hpp"

namespace orvanta::gtk {

class GtkShell : public ShellBackend {
 public:
  GtkShell(std::filesystem::path data_dir, std::filesystem::path cache_dir);
  Platform& platform() override { return platform_; }
  void run_event_loop(const std::string& main_url, std::function<void()> on_ready) override;
  bool headless() const override { return false; }
  bool hand_over_to_running() override { return SingleInstance::ask_running_program(); }

 private:
  GtkPlatform platform_;
  SingleInstance instance_;
};

// The desktop backend, or nullptr (after a one-line note on standard error) when
// no display can be opened; the program then runs headless.
std::unique_ptr<ShellBackend> make_gtk_shell(const BackendOptions& options);

}  // namespace orvanta::gtk
