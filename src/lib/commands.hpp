#pragma once
// The command layer: the registry of named commands, the argument readers with
// their exact rejection texts, and running a command to its JSON outcome.
// Command bodies know nothing of HTTP: they take a Call and return Json or throw.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/json.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::commands {

struct Call {
  std::string name;
  const Json* args = nullptr;  // nullptr: the call carried raw bytes instead of a JSON object
  std::string window = "main";
  AppState* state = nullptr;

  AppState& app() const { return *state; }
};

// Where a command's task runs: the command pool, or the pool for blocking work
// (commands that wait for scan_lock or for the network).
enum class Pool { Command, Blocking };

// What a command body gives: a value, or the JSON text of one, written ahead by
// a JsonWriter (lib/json_text.hpp) where the value would be a long list of
// records. The page receives the same text either way.
class Answer {
 public:
  Answer() = default;
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Answer> && std::is_constructible_v<Json, T&&>) Answer(T&& value)
      : value_(std::forward<T>(value)) {}
  static Answer text(std::string json_text) { return text(std::make_shared<const std::string>(std::move(json_text))); }
  // A text kept elsewhere (the read cache), shared rather than copied.
  static Answer text(std::shared_ptr<const std::string> json_text) {
    Answer a;
    a.text_ = std::move(json_text);
    return a;
  }

  bool is_text() const { return text_ != nullptr; }
  Json& value() { return value_; }
  const Json& value() const { return value_; }
  const std::shared_ptr<const std::string>& text() const { return text_; }

 private:
  Json value_;
  std::shared_ptr<const std::string> text_;
};

using Body = std::function<Answer(Call&)>;

struct CommandDef {
  std::string name;
  Body body;
  Pool pool = Pool::Command;
};

// A rejected argument; what() is the whole text the page receives.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Registry {
 public:
  void add(std::string name, Body body, Pool pool = Pool::Command);
  // Exact, case-sensitive match; names outside 5..24 bytes never match.
  const CommandDef* find(std::string_view name) const;
  size_t size() const { return by_name_.size(); }
  // Every registered name, sorted.
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, CommandDef> by_name_;
};

// Argument readers: the value, or ArgError with the page's text.
int64_t arg_i64(const Call& c, const char* key);
uint64_t arg_index(const Call& c, const char* key);
std::string arg_string(const Call& c, const char* key);
std::optional<std::string> arg_opt_string(const Call& c, const char* key);
bool arg_bool(const Call& c, const char* key);
std::vector<int64_t> arg_i64_list(const Call& c, const char* key);
std::optional<std::vector<int64_t>> arg_opt_i64_list(const Call& c, const char* key);
std::vector<std::string> arg_string_list(const Call& c, const char* key);
std::vector<unsigned char> arg_bytes(const Call& c, const char* key);
// Path arguments: strings as above, refused when they hold a NUL byte (the system
// would read the path only up to it, so "x.txt\0.png" would name "x.txt").
std::string arg_path(const Call& c, const char* key);
std::optional<std::string> arg_opt_path(const Call& c, const char* key);
std::vector<std::string> arg_path_list(const Call& c, const char* key);
// The same check for a path inside a record argument: throws
// std::invalid_argument(reason), which the record's reader reports.
void check_path_text(std::string_view path);
// A record argument: the JSON value, which the record's own reader then checks.
// The reader reports its problems with record_error(c, key, reason).
const Json& arg_value(const Call& c, const char* key);
[[noreturn]] void record_error(const Call& c, const char* key, const std::string& reason);

// The list reader on its own: the integers of a JSON array, or the reason text.
std::vector<int64_t> json_i64_list(const Json& v);  // throws std::invalid_argument(reason)

// Conversion reasons in the JSON reader's words, e.g. `invalid type: string "5", expected i64`.
std::string type_reason(const Json& found, const char* expected);

// The rejection value for an AppError: a JSON string holding its text.
Json error_to_invoke(const AppError& e);

// Runs a command body with its arguments to the page's outcome. Never throws.
struct Outcome {
  bool ok = false;
  Json value;  // the result, or the rejection (a JSON string); null when the result came as text
  std::shared_ptr<const std::string> text;  // the result's JSON text, when its command wrote it ahead

  Outcome() = default;
  Outcome(bool ok_, Json value_, std::shared_ptr<const std::string> text_ = nullptr)
      : ok(ok_), value(std::move(value_)), text(std::move(text_)) {}

  // The text the page receives.
  std::string dump() const;
  // The result as a value (the text read back when it came as text).
  Json json() const;
};
Outcome run_command(const CommandDef& def, Call& call);

// The not-found rejection for a name that matches no command.
Json not_found(std::string_view name);

}  // namespace orvanta::commands
