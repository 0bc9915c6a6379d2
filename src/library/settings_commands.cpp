/*
 * Handlers that read and write the stored settings. Each setter reads its argument first, writes
 * one key under the database lock, then answers with the whole record loaded afresh.
 */
#include "library/settings_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/settings.hpp"

namespace orvanta::library {

namespace {

Json get_settings_command(commands::Call& c) { return settings_json(load_settings(c.app())); }

Json set_cleanup_patterns_command(commands::Call& c) {
  auto patterns = commands::arg_string_list(c, "patterns");
  Json arr = patterns;
  {
    // The lock's scope ends before load_settings, which is given the app and not this connection.
    auto conn = c.app().db.lock();
    set_setting(*conn, "cleanup_patterns", dump_json(arr));
  }
  return settings_json(load_settings(c.app()));
}

Json set_composer_fallback_command(commands::Call& c) {
  bool enabled = commands::arg_bool(c, "enabled");
  {
    auto conn = c.app().db.lock();
    set_setting(*conn, "composer_fallback", enabled ? "true" : "false");
  }
  // Sent once the value is stored and the lock's scope has ended; the patterns setter sends no
  // event.
  emit_quietly(c.app().events(), "library-changed", nullptr);
  return settings_json(load_settings(c.app()));
}

}  // namespace

void register_settings_commands(commands::Registry& r) {
  r.add("get_settings", get_settings_command);
  r.add("set_cleanup_patterns", set_cleanup_patterns_command);
  r.add("set_composer_fallback", set_composer_fallback_command);
}

}  // namespace orvanta::library
