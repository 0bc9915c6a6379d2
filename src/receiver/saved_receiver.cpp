/*
 * Stores a single receiver as JSON text under one settings key and reads it back. Saving goes from
 * record to JSON to text to row. Loading takes the same path in reverse and checks the shape on
 * the way, so text of another shape counts as no receiver. Loading, saving and forgetting each
 * take the connection lock for their one database operation.
 */
#include "receiver/saved_receiver.hpp"

#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/json_input.hpp"
#include "lib/settings.hpp"

namespace orvanta::receiver {

namespace {
constexpr const char* kKey = "receiver";

// The stored text's value, or none when it is not JSON or an object in it holds
// a key twice (the parser alone would keep the last one).
std::optional<Json> read_without_duplicates(const std::string& text) {
  try {
    return parse_outside_json_unique(text, [](const std::string&) { return std::string("duplicate key"); });
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}
}  // namespace

Json receiver_json(const Receiver& r) {
  Json j = Json::object();
  j["name"] = r.name;
  j["model"] = r.model;
  j["baseUrl"] = r.base_url;
  return j;
}

std::optional<Receiver> read_receiver(const std::string& text) {
  std::optional<Json> read = read_without_duplicates(text);
  if (!read) return std::nullopt;
  Json& j = *read;
  if (j.is_array()) {
    // The array form has no keys, so position decides: name, model, base URL. A fourth element is
    // refused, not ignored.
    if (j.size() != 3 || !j[0].is_string() || !j[1].is_string() || !j[2].is_string()) return std::nullopt;
    return Receiver{j[0].get<std::string>(), j[1].get<std::string>(), j[2].get<std::string>()};
  }
  if (!j.is_object()) return std::nullopt;
  for (const char* key : {"name", "model", "baseUrl"}) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
  }
  // The loop has proved that the three keys exist, so operator[] inserts nothing here.
  return Receiver{j["name"].get<std::string>(), j["model"].get<std::string>(), j["baseUrl"].get<std::string>()};
}

std::optional<Receiver> load_saved_receiver(AppState& state) {
  std::optional<std::string> stored;
  {
    // The inner scope gives the connection back before the text is parsed.
    auto conn = state.db.lock();
    stored = get_setting(*conn, kKey);
  }
  if (!stored) return std::nullopt;
  return read_receiver(*stored);
}

std::string saved_receiver(AppState& state) {
  auto r = load_saved_receiver(state);
  if (!r) throw AppError::msg("No receiver connected");
  return r->base_url;
}

void save_receiver(AppState& state, const Receiver& r) {
  // Serialising comes first so that the lock covers only the write.
  std::string text = dump_json(receiver_json(r));
  auto conn = state.db.lock();
  set_setting(*conn, kKey, text);
}

void forget_saved_receiver(AppState& state) {
  auto conn = state.db.lock();
  conn->prepare("DELETE FROM settings WHERE key = ?1").bind(1, kKey).exec();
}

}  // namespace orvanta::receiver
