/*
 * Do-nothing implementations of the two interfaces that a command reaches through Services. The
 * overrides ignore their arguments and return at once, so a timed command carries no cost for
 * events or the desktop. Neither class holds state, so one object of each can serve many threads
 * together.
 */
#pragma once
// Services for benchmarks that run commands without a shell: events go nowhere,
// the desktop does nothing.
#include <functional>
#include <string>
#include <vector>

#include "lib/events.hpp"
#include "lib/json.hpp"
#include "lib/platform.hpp"

namespace orvanta::bench {

class NullEvents : public EventSink {
 public:
  void emit_all(const std::string&, const Json&) override {}
  void emit_to(const std::string&, const std::string&, const Json&) override {}
};

class NullPlatform : public Platform {
 public:
  void show_main_window() override {}
  void toggle_mini_window() override {}
  void build_tray(std::function<void(const std::string&)>) override {}
  void set_tray_state(const std::string&, const std::string&, const std::string&) override {}
  // The dialogs answer null without waiting for a person, so a benchmark never blocks on one.
  Json dialog_open(const Json&) override { return nullptr; }
  Json dialog_save(const Json&) override { return nullptr; }
  Json dialog_message(const Json&) override { return nullptr; }
  void reveal_in_file_manager(const std::string&) override {}
  void open_uri(const std::string&) override {}
  void copy_files_to_clipboard(const std::vector<std::string>&) override {}
  std::optional<std::string> eject_drive(const std::string&) override { return std::nullopt; }
  void quit() override {}
};

}  // namespace orvanta::bench
