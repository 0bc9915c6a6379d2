#pragma once
// The six receiver commands: discover, connect, forget, status, power and sound field.
#include <optional>
#include <string>

#include "lib/json.hpp"

namespace orvanta {
struct AppState;
namespace commands {
class Registry;
}
}  // namespace orvanta

namespace orvanta::receiver {

Json receiver_connect(AppState& state, const std::string& base_url, const std::optional<std::string>& name,
                      const std::optional<std::string>& model);
// The probe and the save of receiver_connect, for an address that has already
// passed normalize_receiver_address.
Json connect_receiver_at(AppState& state, const std::string& normalized, const std::optional<std::string>& name,
                         const std::optional<std::string>& model);
Json receiver_forget(AppState& state);
Json receiver_status(AppState& state);
Json receiver_power(AppState& state, bool on);
Json receiver_set_sound_field(AppState& state, const std::string& value);

// Every receiver command runs on the blocking pool: each one may wait on the network.
void register_receiver_commands(commands::Registry& r);

}  // namespace orvanta::receiver
