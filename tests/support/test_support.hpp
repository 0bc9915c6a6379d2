#pragma once
// Shared helpers for the C++ tests: temporary folders, a fresh migrated database,
// an AppState wired to recording services.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/events.hpp"
#include "lib/json.hpp"
#include "lib/platform.hpp"
#include "support/wait.hpp"

namespace orvanta::test {

// A temporary folder removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& p, const std::string& content);
std::string read_file(const std::filesystem::path& p);

// `levels` arrays, each inside the one before: "[[...]]".
std::string nested_arrays(size_t levels);

// An AppState on a fresh migrated library under `dir` (data/library.db and
// cache/artwork, made here), wired to `services`.
std::unique_ptr<AppState> fresh_app_state(const std::filesystem::path& dir, const Services& services);

// Records every event.
class RecordingEvents : public EventSink {
 public:
  struct Event {
    std::string label;  // empty for "every window"
    std::string name;
    Json payload;
  };
  void emit_all(const std::string& event, const Json& payload) override;
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override;
  // Called on the emitting thread before an event is recorded (a test may hold
  // the thread there); set it before the work that emits starts.
  std::function<void(const std::string& event, const Json& payload)> before_record;
  std::vector<Event> events() const;
  size_t count(const std::string& name) const;
  void clear();
  // Waits until `name` has been emitted at least n times (since the last clear);
  // false when the limit ran out first.
  bool wait_for(const std::string& name, size_t n = 1, std::chrono::milliseconds limit = kWaitLimit);

 private:
  size_t count_locked(const std::string& name) const;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

// A platform that does nothing and records what was asked of it.
class FakePlatform : public Platform {
 public:
  void show_main_window() override { ++shown; }
  void toggle_mini_window() override { ++mini_toggles; }
  void build_tray(std::function<void(const std::string&)> on_item) override { tray_handler = on_item; }
  void set_tray_state(const std::string& now, const std::string& toggle, const std::string& tooltip) override {
    tray_now = now;
    tray_toggle = toggle;
    tray_tooltip = tooltip;
  }
  Json dialog_open(const Json&) override { return nullptr; }
  Json dialog_save(const Json&) override { return nullptr; }
  Json dialog_message(const Json&) override { return nullptr; }
  void reveal_in_file_manager(const std::string& path) override { revealed.push_back(path); }
  void open_uri(const std::string& uri) override { opened.push_back(uri); }
  void copy_files_to_clipboard(const std::vector<std::string>& paths) override {
    if (clipboard_refuses) throw AppError::shell("The clipboard could not be set");
    clipboard = paths;
  }
  std::optional<std::string> eject_drive(const std::string& mount_point) override {
    ejected.push_back(mount_point);
    return eject_answer;
  }
  void quit() override {}

  int shown = 0, mini_toggles = 0;
  std::function<void(const std::string&)> tray_handler;
  std::string tray_now, tray_toggle, tray_tooltip;
  std::vector<std::string> revealed, opened, clipboard, ejected;
  bool clipboard_refuses = false;
  std::optional<std::string> eject_answer;
};

// A data folder with a migrated library.db and an AppState over it, wired to
// recording events, a fake platform and a file scope.
class TestApp {
 public:
  TestApp();
  ~TestApp();
  AppState& state() { return *state_; }
  RecordingEvents& events() { return events_; }
  FakePlatform& platform() { return platform_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // Runs a command by name with JSON arguments: {ok, value}.
  std::pair<bool, Json> call(const std::string& name, const Json& args = Json::object());
  // The same, with the text the page receives.
  std::pair<bool, std::string> call_text(const std::string& name, const Json& args = Json::object());

 private:
  TempDir dir_;
  RecordingEvents events_;
  FakePlatform platform_;
  std::unique_ptr<FileScope> scope_;
  std::unique_ptr<AppState> state_;
};

}  // namespace orvanta::test
