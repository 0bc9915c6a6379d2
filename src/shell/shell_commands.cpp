#include "shell/shell_commands.hpp"

#include <atomic>
#include <set>

#include "lib/about.hpp"
#include "lib/events.hpp"
#include "lib/file_scope.hpp"
#include "lib/platform.hpp"

namespace orvanta::shell {

namespace {

// The shell commands the pages may call: event subscription and emission, the
// dialogs, window dragging and the read-only window queries. Window-changing
// commands (close, hide, set_size, create) are not granted.
const std::set<std::string>& allowed() {
  static const std::set<std::string> names = {
      "plugin:event|listen",      "plugin:event|unlisten",        "plugin:event|emit",
      "plugin:event|emit_to",     "plugin:dialog|open",           "plugin:dialog|save",
      "plugin:dialog|message",    "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
      "plugin:window|is_visible", "plugin:window|is_maximized",   "plugin:window|is_focused",
      "plugin:window|title",      "plugin:window|scale_factor",   "plugin:app|version",
      "plugin:app|name",          "plugin:app|identifier",        "plugin:webview|get_all_webviews",
  };
  return names;
}

std::atomic<int64_t> next_listener_id{1};

// The target of emit_to: a label string, or an object with a `label`.
std::string target_label(const Json& target) {
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object() && target.contains("label") && target["label"].is_string())
    return target["label"].get<std::string>();
  return "";
}

Json get_or_null(const Json* args, const char* key) {
  if (args && args->is_object() && args->contains(key)) return (*args)[key];
  return nullptr;
}

std::string event_name(const Json* args) {
  Json e = get_or_null(args, "event");
  if (!e.is_string()) throw AppError::shell("missing event name");
  std::string name = e.get<std::string>();
  if (!is_legal_event_name(name))
    throw AppError::shell("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  return name;
}

// The files the user picked in an open dialog become readable by the page through
// the file-serving route: exactly those files (folders and anything else are not granted).
Json grant_picked_files(FileScope* scope, Json answer) {
  if (!scope) return answer;
  auto grant = [&](const Json& one) {
    if (one.is_string()) scope->allow_file(std::filesystem::path(one.get<std::string>()));
  };
  if (answer.is_array())
    for (const Json& one : answer) grant(one);
  else
    grant(answer);
  return answer;
}

}  // namespace

bool capability_allows(const std::string& name) { return allowed().count(name) > 0; }

commands::Outcome run_shell_command(const Services& services, const InvokeRequest& request) {
  const std::string& name = request.name;
  if (!capability_allows(name)) return {false, Json("Command " + name + " not allowed by ACL")};
  const Json* args = request.args ? &*request.args : nullptr;
  const Services& s = services;
  try {
    if (name == "plugin:event|listen") {
      event_name(args);
      return {true, Json(next_listener_id++)};
    }
    if (name == "plugin:event|unlisten") return {true, nullptr};
    if (name == "plugin:event|emit") {
      s.events->emit_all(event_name(args), get_or_null(args, "payload"));
      return {true, nullptr};
    }
    if (name == "plugin:event|emit_to") {
      std::string label = target_label(get_or_null(args, "target"));
      s.events->emit_to(label, event_name(args), get_or_null(args, "payload"));
      return {true, nullptr};
    }
    Json options = get_or_null(args, "options");
    if (name == "plugin:dialog|open") return {true, grant_picked_files(s.scope, s.platform->dialog_open(options))};
    if (name == "plugin:dialog|save") return {true, s.platform->dialog_save(options)};
    if (name == "plugin:dialog|message") return {true, s.platform->dialog_message(args ? *args : Json())};
    if (name == "plugin:app|name") return {true, Json("Orvanta")};
    if (name == "plugin:app|version") return {true, Json(about::kVersion)};
    if (name == "plugin:app|identifier") return {true, Json("com.brenmoor.orvanta")};
    if (name == "plugin:window|is_visible" || name == "plugin:window|is_focused") return {true, Json(true)};
    if (name == "plugin:window|is_maximized") return {true, Json(false)};
    if (name == "plugin:window|title") return {true, Json("Orvanta")};
    if (name == "plugin:window|scale_factor") return {true, Json(1.0)};
    if (name == "plugin:webview|get_all_webviews") return {true, Json::array()};
    // start_dragging and the maximise toggle: the desktop window keeps its own title bar.
    return {true, nullptr};
  } catch (const AppError& e) {
    return {false, Json(e.text())};
  }
}

}  // namespace orvanta::shell
