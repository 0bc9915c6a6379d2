#pragma once
// The platform of `orvanta --headless`: no windows and no tray. Dialogs are
// answered from ORVANTA_DIALOG_ANSWERS, a JSON array consumed in order (each
// element a path, an array of paths, or null for a cancelled dialog); without it
// every dialog is cancelled. Window, file-manager and clipboard requests change nothing;
// drives are ejected.
#include <deque>
#include <mutex>
#include <optional>

#include "lib/platform.hpp"

namespace orvanta::shell {

class HeadlessPlatform : public Platform {
 public:
  // Reads ORVANTA_DIALOG_ANSWERS.
  HeadlessPlatform();
  // Scripted answers given directly (nullopt: no script, every dialog cancelled).
  explicit HeadlessPlatform(std::optional<Json> answers);
  ~HeadlessPlatform() override;

  void show_main_window() override {}
  void toggle_mini_window() override {}
  void build_tray(std::function<void(const std::string&)>) override {}
  void set_tray_state(const std::string&, const std::string&, const std::string&) override {}

  Json dialog_open(const Json& options) override;
  Json dialog_save(const Json& options) override;
  // A message is acknowledged (true) when answers are scripted, else dismissed (null);
  // it consumes no scripted answer.
  Json dialog_message(const Json& options) override;

  void reveal_in_file_manager(const std::string&) override {}
  void open_uri(const std::string&) override {}
  void copy_files_to_clipboard(const std::vector<std::string>&) override {}
  // Drives are ejected as on the desktop (udisks needs no window).
  std::optional<std::string> eject_drive(const std::string& mount_point) override;

  // Ends wait_until_quit.
  void quit() override;
  // Blocks until quit() is called or the process receives SIGINT or SIGTERM.
  void wait_until_quit();

 private:
  Json next_answer();
  std::mutex m_;
  bool scripted_ = false;
  std::deque<Json> answers_;
  int wake_[2] = {-1, -1};  // a pipe: quit() and the signal handler write, wait_until_quit reads
};

}  // namespace orvanta::shell
