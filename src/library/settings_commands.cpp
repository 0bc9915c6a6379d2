#include "library/settings_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/settings.hpp"

namespace orvanta::library {

void register_settings_commands(commands::Registry& r) {
  using commands::Call;
  r.add("get_settings", [](Call& c) { return settings_json(load_settings(c.app())); });

  r.add("set_cleanup_patterns", [](Call& c) {
    auto patterns = commands::arg_string_list(c, "patterns");
    Json arr = patterns;
    {
      auto conn = c.app().db.lock();
      set_setting(*conn, "cleanup_patterns", dump_json(arr));
    }
    return settings_json(load_settings(c.app()));
  });

  r.add("set_composer_fallback", [](Call& c) {
    bool enabled = commands::arg_bool(c, "enabled");
    {
      auto conn = c.app().db.lock();
      set_setting(*conn, "composer_fallback", enabled ? "true" : "false");
    }
    emit_quietly(c.app().events(), "library-changed", nullptr);
    return settings_json(load_settings(c.app()));
  });
}

}  // namespace orvanta::library
