/*
 * Keeps the commands by name, reads their arguments out of JSON and turns what a body returns or
 * throws into an Outcome. The argument readers go through lookup, directly or by way of required,
 * and report a bad value with reject, whose ArgError carries the complete message. Helpers that
 * know no key throw std::invalid_argument with the bare reason, and the reader that called them
 * adds the key and the command name. Exceptions from a body end in run_command, so a body can call
 * the readers without catching anything.
 */
#include "lib/commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "lib/text.hpp"

namespace orvanta::commands {

void Registry::add(std::string name, Body body, Pool pool) {
  // The definition copies the name first, because the next line moves the original into the key.
  // Adding a name again replaces the earlier definition.
  CommandDef def{name, std::move(body), pool};
  by_name_[std::move(name)] = std::move(def);
}

const CommandDef* Registry::find(std::string_view name) const {
  // The bounds apply to look-ups only: a command added under a 4-byte or 25-byte name would show
  // up in names() but never be found here.
  if (name.size() < 5 || name.size() > 24) return nullptr;
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  out.reserve(by_name_.size());
  for (const auto& entry : by_name_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// A reason quotes at most this many characters of a string it found.
constexpr size_t kQuoteLimit = 200;

std::string invalid_args(const Call& c, const char* key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + c.name + "`: " + reason;
}

// The attribute lets a reader end on reject with no return after it, so this must go on throwing
// on every path.
[[noreturn]] void reject(const Call& c, const char* key, const std::string& reason) {
  throw ArgError(invalid_args(c, key, reason));
}

// The value under key, or nullptr when absent (or when the arguments are no object).
const Json* lookup(const Call& c, const char* key) {
  // A call that carried raw bytes is refused even when the argument is optional.
  if (!c.args) {
    reject(c, key, "command " + c.name + " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  // Arguments that are no object count as a missing key: required rejects them, while the arg_opt
  // readers give nullopt.
  if (!c.args->is_object()) return nullptr;
  auto it = c.args->find(key);
  return it == c.args->end() ? nullptr : &*it;
}

const Json& required(const Call& c, const char* key) {
  if (std::string_view(key).empty())
    reject(c, key, "command " + c.name + " has an argument with no name with a non-optional value");
  const Json* v = lookup(c, key);
  if (!v) reject(c, key, "command " + c.name + " missing required key " + key);
  // The reference points into the call's own arguments and is good only as long as they are.
  return *v;
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: {
      // dump writes 1.5 as 1.5, where std::to_string would give 1.500000.
      Json tmp = v;
      return "floating point `" + tmp.dump() + "`";
    }
    case Json::value_t::string:
      // Shortened before it is written as JSON, so the cut can't split an escape sequence.
      return "string " + dump_json(Json(text::shortened(v.get_ref<const std::string&>(), kQuoteLimit)));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

int64_t to_i64(const Json& v) {
  // is_number_integer is true for unsigned values as well, hence the second test.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    // 9223372036854775807 still fits; one more is refused as an invalid value, since a cast would
    // make it negative. A float such as 5.0 falls through to the type error below.
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
    throw std::invalid_argument("invalid value: integer `" + std::to_string(u) + "`, expected i64");
  }
  throw std::invalid_argument(type_reason(v, "i64"));
}

}  // namespace

std::string type_reason(const Json& found, const char* expected) {
  return "invalid type: " + describe(found) + ", expected " + expected;
}

std::vector<int64_t> json_i64_list(const Json& v) {
  if (!v.is_array()) throw std::invalid_argument(type_reason(v, "a sequence"));
  std::vector<int64_t> out;
  out.reserve(v.size());
  // The first bad element ends the whole list, and the reason quotes that element without its
  // position: [1, "a"] gives `invalid type: string "a", expected i64`.
  for (const auto& e : v) out.push_back(to_i64(e));
  return out;
}

int64_t arg_i64(const Call& c, const char* key) {
  const Json& v = required(c, key);
  try {
    return to_i64(v);
  } catch (const std::invalid_argument& e) {
    reject(c, key, e.what());
  }
}

uint64_t arg_index(const Call& c, const char* key) {
  const Json& v = required(c, key);
  // The JSON parser stores 5 as unsigned and -1 as signed, so a signed value from parsed text is a
  // negative one. A Json built from a C++ int is signed too and would be refused even when
  // positive.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) {
    reject(c, key, "invalid value: integer `" + std::to_string(v.get<int64_t>()) + "`, expected usize");
  }
  reject(c, key, type_reason(v, "usize"));
}

std::string arg_string(const Call& c, const char* key) {
  const Json& v = required(c, key);
  if (!v.is_string()) reject(c, key, type_reason(v, "a string"));
  return v.get<std::string>();
}

std::optional<std::string> arg_opt_string(const Call& c, const char* key) {
  const Json* v = lookup(c, key);
  // An explicit null reads the same as an absent key; an empty string is still a value.
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) reject(c, key, type_reason(*v, "a string"));
  return v->get<std::string>();
}

bool arg_bool(const Call& c, const char* key) {
  const Json& v = required(c, key);
  if (!v.is_boolean()) reject(c, key, type_reason(v, "a boolean"));
  return v.get<bool>();
}

std::vector<int64_t> arg_i64_list(const Call& c, const char* key) {
  const Json& v = required(c, key);
  try {
    return json_i64_list(v);
  } catch (const std::invalid_argument& e) {
    reject(c, key, e.what());
  }
}

std::optional<std::vector<int64_t>> arg_opt_i64_list(const Call& c, const char* key) {
  const Json* v = lookup(c, key);
  if (!v || v->is_null()) return std::nullopt;
  try {
    return json_i64_list(*v);
  } catch (const std::invalid_argument& e) {
    reject(c, key, e.what());
  }
}

std::vector<std::string> arg_string_list(const Call& c, const char* key) {
  const Json& v = required(c, key);
  if (!v.is_array()) reject(c, key, type_reason(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    if (!e.is_string()) reject(c, key, type_reason(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<unsigned char> arg_bytes(const Call& c, const char* key) {
  const Json& v = required(c, key);
  if (!v.is_array()) reject(c, key, type_reason(v, "a sequence"));
  std::vector<unsigned char> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    if (e.is_number_unsigned() || (e.is_number_integer() && !e.is_number_float())) {
      // An unsigned value is capped at 1048576 before the cast, so one beyond the int64_t range
      // can't wrap to a negative number. The cap lies well above 255, so it never makes a bad
      // value pass.
      int64_t n = e.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(e.get<uint64_t>(), 1u << 20))
                                         : e.get<int64_t>();
      if (n < 0 || n > 255) reject(c, key, "invalid value: integer `" + std::to_string(n) + "`, expected u8");
      out.push_back(static_cast<unsigned char>(n));
    } else {
      reject(c, key, type_reason(e, "u8"));
    }
  }
  return out;
}

void check_path_text(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) throw std::invalid_argument("a path can't hold a NUL character");
}

namespace {

const std::string& refuse_nul(const Call& c, const char* key, const std::string& path) {
  try {
    check_path_text(path);
  } catch (const std::invalid_argument& e) {
    reject(c, key, e.what());
  }
  return path;
}

}  // namespace

// refuse_nul returns a reference to the temporary made by arg_string. The result is copied before
// that temporary ends, so the return type must stay a value.
std::string arg_path(const Call& c, const char* key) { return refuse_nul(c, key, arg_string(c, key)); }

std::optional<std::string> arg_opt_path(const Call& c, const char* key) {
  auto path = arg_opt_string(c, key);
  if (path) refuse_nul(c, key, *path);
  return path;
}

std::vector<std::string> arg_path_list(const Call& c, const char* key) {
  auto paths = arg_string_list(c, key);
  // One path with a NUL refuses the whole list.
  for (const auto& p : paths) refuse_nul(c, key, p);
  return paths;
}

const Json& arg_value(const Call& c, const char* key) { return required(c, key); }

void record_error(const Call& c, const char* key, const std::string& reason) { reject(c, key, reason); }

Json error_to_invoke(const AppError& e) { return Json(e.text()); }

Json not_found(std::string_view name) { return Json("Command " + std::string(name) + " not found"); }

std::string Outcome::dump() const { return text ? *text : dump_json(value); }

// The text is parsed anew at each call, and text that isn't valid JSON throws here, outside the
// catch clauses of run_command.
Json Outcome::json() const { return text ? Json::parse(*text) : value; }

Outcome run_command(const CommandDef& def, Call& call) {
  Outcome out;
  try {
    Answer answer = def.body(call);
    // A text answer is passed on by sharing its pointer, so a long result isn't copied.
    if (answer.is_text())
      out.text = answer.text();
    else
      out.value = std::move(answer.value());
    // Set last, so an exception anywhere above leaves ok false.
    out.ok = true;
  } catch (const ArgError& e) {
    out.value = Json(e.what());
  } catch (const AppError& e) {
    out.value = error_to_invoke(e);
  } catch (const std::exception& e) {
    out.value = Json(std::string(e.what()));
  } catch (...) {
    out.value = Json("command failed");
  }
  return out;
}

}  // namespace orvanta::commands
