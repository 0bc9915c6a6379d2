#include "library/warm_reads.hpp"

#include "lib/commands.hpp"
#include "lib/runtime.hpp"

namespace orvanta::library {

void warm_library_reads(AppState& state, const commands::Registry& registry) {
  runtime::post_blocking([&state, &registry] {
    const std::pair<const char*, Json> calls[] = {
        {"list_songs", {{"sort", "title"}, {"desc", false}, {"offset", 0}, {"limit", 1}}},
        {"albums", {{"sort", "name"}}},
    };
    for (const auto& [name, args] : calls) {
      const commands::CommandDef* def = registry.find(name);
      if (!def) continue;
      commands::Call call{name, &args, "main", &state};
      commands::run_command(*def, call);  // never throws; a failure is the page's to see later
    }
  });
}

}  // namespace orvanta::library
