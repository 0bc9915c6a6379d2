#pragma once
// What the commands ask of a receiver: its sound fields, a new sound field, power
// on or off, and both queries of the status. All blocking (receiver calls).
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/json.hpp"

namespace orvanta::receiver {

struct SoundFieldOption {
  std::string value;
  std::string title;
  bool available = true;
};

struct SoundFieldStatus {
  std::optional<std::string> current;
  std::vector<SoundFieldOption> options;
};

Json sound_field_status_json(const SoundFieldStatus& s);

// Pure readers of the receiver's answers.
std::vector<SoundFieldOption> sound_field_options(const Json& candidates);
SoundFieldStatus sound_fields_from_result(const Json& result);  // throws AppError(Msg)
std::string power_from_result(const Json& result);              // "unknown" when it states none

// Each call gives way when stop is asked (receiver_call).
SoundFieldStatus get_sound_fields(const std::string& base_url, std::stop_token stop = {});
SoundFieldStatus set_sound_field(const std::string& base_url, const std::string& value, std::stop_token stop = {});
void set_power_status(const std::string& base_url, bool on, std::stop_token stop = {});
inline SoundFieldStatus probe_receiver(const std::string& base_url, std::stop_token stop = {}) {
  return get_sound_fields(base_url, std::move(stop));
}

// Both queries, one after the other; each outcome is a value or the failure's text.
struct ReceiverReadings {
  std::variant<std::string, AppError> power;
  std::variant<SoundFieldStatus, AppError> sound_fields;
};
ReceiverReadings read_receiver_status(const std::string& base_url, std::stop_token stop = {});

}  // namespace orvanta::receiver
