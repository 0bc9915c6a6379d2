/*
 * Ties the receiver commands to the network calls and the saved receiver. Connecting normalises
 * the address, probes it and only then saves it; the status, power and sound field commands look
 * up the saved receiver anew on each call, so nothing is cached here between them. The app's stop
 * token goes along with each network operation, so a shutdown need not wait for a slow receiver.
 */
#include "receiver/receiver_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/text.hpp"
#include "receiver/discovery.hpp"
#include "receiver/receiver_address.hpp"
#include "receiver/saved_receiver.hpp"
#include "receiver/sound_fields.hpp"

namespace orvanta::receiver {

Json receiver_connect(AppState& state, const std::string& base_url, const std::optional<std::string>& name,
                      const std::optional<std::string>& model) {
  // Nothing is contacted unless the address passes the home-network rule.
  return connect_receiver_at(state, normalize_receiver_address(base_url), name, model);
}

Json connect_receiver_at(AppState& state, const std::string& normalized, const std::optional<std::string>& name,
                         const std::optional<std::string>& model) {
  // The probe runs before anything is written, so when it throws, the previously saved receiver
  // stays in place.
  probe_receiver(normalized, state.stop_token());
  Receiver r;
  // A missing name and one of only white space both fall back to the default, while a missing
  // model is stored as empty text.
  r.name = name && !text::is_blank(*name) ? *name : "Sony receiver";
  r.model = model.value_or("");
  r.base_url = normalized;
  save_receiver(state, r);
  return receiver_json(r);
}

Json receiver_forget(AppState& state) {
  forget_saved_receiver(state);
  return nullptr;
}

// The answer has the same four keys in every case, all null when no receiver is saved. A failed
// reading is reported under "error" instead of being thrown, so the caller still learns which
// receiver is saved.
Json receiver_status(AppState& state) {
  Json status = Json::object();
  auto saved = load_saved_receiver(state);
  if (!saved) {
    status["receiver"] = nullptr;
    status["power"] = nullptr;
    status["soundFields"] = nullptr;
    status["error"] = nullptr;
    return status;
  }
  ReceiverReadings readings = read_receiver_status(saved->base_url, state.stop_token());
  // Each reading holds either its value or an AppError, so a null pointer here means that the
  // reading failed.
  const auto* power = std::get_if<std::string>(&readings.power);
  const auto* fields = std::get_if<SoundFieldStatus>(&readings.sound_fields);
  status["receiver"] = receiver_json(*saved);
  status["power"] = power ? Json(*power) : Json(nullptr);
  status["soundFields"] = fields ? sound_field_status_json(*fields) : Json(nullptr);
  // A power failure takes precedence. A sound field failure is reported only while power reads
  // "active"; with any other power value, soundFields is null and error stays null as well.
  if (!power)
    status["error"] = std::get<AppError>(readings.power).text();
  else if (!fields && *power == "active")
    status["error"] = std::get<AppError>(readings.sound_fields).text();
  else
    status["error"] = nullptr;
  return status;
}

Json receiver_power(AppState& state, bool on) {
  set_power_status(saved_receiver(state), on, state.stop_token());
  return nullptr;
}

Json receiver_set_sound_field(AppState& state, const std::string& value) {
  // The reply has the same shape as "soundFields" in receiver_status, so the caller can take it
  // over without asking for the status again.
  return sound_field_status_json(set_sound_field(saved_receiver(state), value, state.stop_token()));
}

// The command and argument names are what callers send, so renaming one here breaks them. Each
// lambda only unpacks arguments and passes them on; the checks on their values happen in the
// functions above.
void register_receiver_commands(commands::Registry& r) {
  using commands::Call;
  using commands::Pool;
  r.add(
      "receiver_discover",
      [](Call& c) -> Json {
        Json list = Json::array();
        for (auto& found : discover_receivers(c.app().stop_token())) list.push_back(receiver_json(found));
        return list;
      },
      Pool::Blocking);
  r.add(
      "receiver_connect",
      [](Call& c) -> Json {
        auto base_url = commands::arg_string(c, "baseUrl");
        // Name and model may be left out; connect_receiver_at fills in the defaults.
        auto name = commands::arg_opt_string(c, "name");
        auto model = commands::arg_opt_string(c, "model");
        return receiver_connect(c.app(), base_url, name, model);
      },
      Pool::Blocking);
  r.add(
      "receiver_forget", [](Call& c) -> Json { return receiver_forget(c.app()); }, Pool::Blocking);
  r.add(
      "receiver_status", [](Call& c) -> Json { return receiver_status(c.app()); }, Pool::Blocking);
  r.add(
      "receiver_power", [](Call& c) -> Json { return receiver_power(c.app(), commands::arg_bool(c, "on")); },
      Pool::Blocking);
  r.add(
      "receiver_set_sound_field",
      [](Call& c) -> Json { return receiver_set_sound_field(c.app(), commands::arg_string(c, "value")); },
      Pool::Blocking);
}

}  // namespace orvanta::receiver
