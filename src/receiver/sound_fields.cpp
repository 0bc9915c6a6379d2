/*
 * Turns questions about a receiver into receiver_call requests and reads the answers into plain
 * structs. The request functions build the parameters, make the blocking call and, where an answer
 * matters, pass it to a reader that checks JSON types before using them. A missing sound field
 * entry is an error, while a missing power status reads as "unknown". The combined status query
 * keeps its two calls apart, so one can fail without losing the other.
 */
#include "receiver/sound_fields.hpp"

#include "receiver/receiver_call.hpp"

namespace orvanta::receiver {

Json sound_field_status_json(const SoundFieldStatus& s) {
  Json j = Json::object();
  // An unknown current field is written as null, so the key is present either way.
  j["current"] = s.current ? Json(*s.current) : Json(nullptr);
  Json options = Json::array();
  for (auto& o : s.options) {
    Json opt = Json::object();
    opt["value"] = o.value;
    opt["title"] = o.title;
    opt["available"] = o.available;
    options.push_back(std::move(opt));
  }
  j["options"] = std::move(options);
  return j;
}

std::vector<SoundFieldOption> sound_field_options(const Json& candidates) {
  std::vector<SoundFieldOption> out;
  for (const auto& c : candidates) {
    if (!c.is_object()) continue;
    auto value = c.find("value");
    // The value is what identifies an option when one is set, so a candidate without it is
    // dropped. Title and availability have fallbacks instead.
    if (value == c.end() || !value->is_string()) continue;
    SoundFieldOption o;
    o.value = value->get<std::string>();
    auto title = c.find("title");
    o.title = title != c.end() && title->is_string() && !title->get<std::string>().empty() ? title->get<std::string>()
                                                                                           : o.value;
    auto available = c.find("isAvailable");
    // A missing or non-boolean flag counts as available.
    o.available = available != c.end() && available->is_boolean() ? available->get<bool>() : true;
    out.push_back(std::move(o));
  }
  return out;
}

SoundFieldStatus sound_fields_from_result(const Json& result) {
  // The entries sit two arrays deep, so both levels are checked before anything is indexed.
  if (result.is_array() && !result.empty() && result[0].is_array()) {
    for (const auto& entry : result[0]) {
      if (!entry.is_object()) continue;
      auto target = entry.find("target");
      if (target == entry.end() || !target->is_string() || target->get<std::string>() != "soundField") continue;
      SoundFieldStatus s;
      auto current = entry.find("currentValue");
      if (current != entry.end() && current->is_string()) s.current = current->get<std::string>();
      auto candidates = entry.find("candidate");
      if (candidates != entry.end() && candidates->is_array()) s.options = sound_field_options(*candidates);
      // The first matching entry is the answer, even when it has no current value or candidates.
      return s;
    }
  }
  throw AppError::msg("This receiver doesn't report sound fields");
}

std::string power_from_result(const Json& result) {
  if (result.is_array() && !result.empty() && result[0].is_object()) {
    auto status = result[0].find("status");
    if (status != result[0].end() && status->is_string()) return status->get<std::string>();
  }
  return "unknown";
}

SoundFieldStatus get_sound_fields(const std::string& base_url, std::stop_token stop) {
  Json params = Json::array({Json::object({{"target", "soundField"}})});
  return sound_fields_from_result(receiver_call(base_url, "audio", "getSoundSettings", params, std::move(stop)));
}

SoundFieldStatus set_sound_field(const std::string& base_url, const std::string& value, std::stop_token stop) {
  Json setting = Json::object();
  setting["target"] = "soundField";
  setting["value"] = value;
  Json params = Json::array({Json::object({{"settings", Json::array({setting})}})});
  // stop is copied here because the query below still needs it.
  receiver_call(base_url, "audio", "setSoundSettings", params, stop);
  // Asking again returns what the receiver now reports, not an echo of the requested value.
  return get_sound_fields(base_url, std::move(stop));
}

void set_power_status(const std::string& base_url, bool on, std::stop_token stop) {
  Json params = Json::array({Json::object({{"status", on ? "active" : "off"}})});
  receiver_call(base_url, "system", "setPowerStatus", params, std::move(stop));
}

ReceiverReadings read_receiver_status(const std::string& base_url, std::stop_token stop) {
  // Placeholders: each is replaced by a value or by the caught AppError. Exceptions of other types
  // leave the function.
  ReceiverReadings out{AppError::msg(""), AppError::msg("")};
  try {
    out.power = power_from_result(receiver_call(base_url, "system", "getPowerStatus", Json::array(), stop));
  } catch (const AppError& e) {
    out.power = e;
  }
  try {
    out.sound_fields = get_sound_fields(base_url, stop);
  } catch (const AppError& e) {
    out.sound_fields = e;
  }
  return out;
}

}  // namespace orvanta::receiver
