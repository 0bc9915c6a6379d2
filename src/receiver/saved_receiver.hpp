#pragma once
// The Receiver record and the one saved receiver, kept in the settings key `receiver`.
#include <optional>
#include <string>

#include "lib/json.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::receiver {

struct Receiver {
  std::string name;
  std::string model;
  std::string base_url;
};

// {"name":…,"model":…,"baseUrl":…} in this order.
Json receiver_json(const Receiver& r);
// An object with the three string keys (others ignored) or an array of the three
// strings; nullopt for anything else, a duplicated key included.
std::optional<Receiver> read_receiver(const std::string& text);

// The saved receiver; none when absent or unreadable. Database failures throw.
std::optional<Receiver> load_saved_receiver(AppState& state);
// The saved receiver's base URL, or AppError(Msg) "No receiver connected".
std::string saved_receiver(AppState& state);
void save_receiver(AppState& state, const Receiver& r);
void forget_saved_receiver(AppState& state);

}  // namespace orvanta::receiver
