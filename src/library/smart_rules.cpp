/*
 * Turns a stored rules text into the parts of a query, in two stages. Reading checks shape and
 * types and throws at the first fault, which parse_smart_rules trades for the default rule set.
 * Translation looks names up in constant tables and leaves out a rule whose field or operator is
 * not there, so an unknown name is no error. Operands travel beside the condition as bound values
 * and must stay in step with its placeholders.
 */
#include "library/smart_rules.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "lib/json_input.hpp"

namespace orvanta::library {

namespace {

// ---- reading ---------------------------------------------------------------

// Parses one JSON value, refusing a key given twice in any object (nlohmann would
// silently keep the last one).
Json parse_without_duplicates(const std::string& text) {
  return parse_outside_json_unique(text, [](const std::string& key) { return "duplicate key `" + key + "`"; });
}

const char* kind_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number with a fraction or exponent";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

[[noreturn]] void wrong_type(const std::string& where, const Json& found, const char* expected) {
  throw std::invalid_argument("invalid type at `" + where + "`: " + kind_name(found) + ", expected " + expected);
}

// Checks that the three keys are there and that two of them are strings. Whether the names are
// known is settled later, in smart_rules_sql, and `value` may be of any JSON type, null included,
// since its reading depends on the field.
SmartRule read_rule(const Json& j, size_t index) {
  const std::string where = "rules[" + std::to_string(index) + "]";
  if (!j.is_object()) wrong_type(where, j, "an object");
  SmartRule r;
  for (const char* key : {"field", "op", "value"}) {
    if (!j.contains(key)) throw std::invalid_argument("missing key `" + std::string(key) + "` in " + where);
  }
  const Json& field = j.at("field");
  const Json& op = j.at("op");
  if (!field.is_string()) wrong_type(where + ".field", field, "a string");
  if (!op.is_string()) wrong_type(where + ".op", op, "a string");
  r.field = field.get<std::string>();
  r.op = op.get<std::string>();
  r.value = j.at("value");
  return r;
}

// ---- translation -----------------------------------------------------------

struct Named {
  std::string_view name;
  const char* sql;
};

// The expressions need the song, album and genre rows under the aliases s, al and g. COALESCE
// matters for the negative operators: NULL <> 'x' is not true in SQL, so without it a song with no
// genre or composer would fail "is_not" and "not_contains".
const Named kTextFields[] = {
    {"title", "s.title"},
    {"album", "al.name"},
    {"genre", "COALESCE(g.name, '')"},
    {"artist", "(s.artist || ' ' || COALESCE(s.album_artist, ''))"},
    {"path", "s.path"},
    {"composer",
     "COALESCE((SELECT group_concat(c.name, ', ') FROM song_composers sc\n"
     "                 JOIN composers c ON c.id = sc.composer_id WHERE sc.song_id = s.id), '')"},
};

// The {} marks where the field's expression goes.
const Named kTextOps[] = {
    {"is", "lower({}) = lower(?)"},          {"is_not", "lower({}) <> lower(?)"},
    {"contains", "{} LIKE '%' || ? || '%'"}, {"not_contains", "{} NOT LIKE '%' || ? || '%'"},
    {"starts_with", "{} LIKE ? || '%'"},
};

const Named kNumberFields[] = {
    {"year", "s.year"},         {"rating", "s.rating"},         {"duration", "s.duration"},
    {"favorite", "s.favorite"}, {"play_count", "s.play_count"},
};

// "is" and "is_not" are also in kTextOps with other SQL; the field's table decides which one
// applies.
const Named kNumberOps[] = {
    {"eq", "="}, {"is", "="}, {"neq", "<>"}, {"is_not", "<>"}, {"gt", ">"}, {"lt", "<"}, {"gte", ">="}, {"lte", "<="},
};

struct DateRule {
  std::string_view field;
  std::string_view op;
  const char* sql;
};
// Matched on field and operator together, so "not_within_days" exists for last_played only. A song
// with no last_played fails the plain comparison with NULL, hence the explicit IS NULL that counts
// it as not played lately.
const DateRule kDateRules[] = {
    {"date_added", "within_days", "s.date_added >= ?"},
    {"last_played", "within_days", "s.last_played >= ?"},
    {"last_played", "not_within_days", "(s.last_played IS NULL OR s.last_played < ?)"},
};

// Each name brings its own direction and tie-breaks. These texts go into ORDER BY as they stand,
// so they must stay constants.
const Named kSorts[] = {
    {"random", "RANDOM()"},
    {"rating", "s.rating DESC, s.play_count DESC"},
    {"play_count", "s.play_count DESC, s.last_played DESC"},
    {"date_added", "s.date_added DESC, s.id DESC"},
    {"last_played", "s.last_played DESC"},
    {"year", "s.year DESC, al.name COLLATE NOCASE, s.track_number"},
    {"title", "s.title COLLATE NOCASE"},
    {"artist", "s.artist COLLATE NOCASE, al.name COLLATE NOCASE, s.track_number"},
};
const char* const kAlbumOrder = "al.name COLLATE NOCASE, s.disc_number, s.track_number";

// A null result means an unknown name; callers then skip the rule or fall back to the album order.
template <size_t N>
const char* find_named(const Named (&table)[N], std::string_view name) {
  for (const Named& n : table)
    if (n.name == name) return n.sql;
  return nullptr;
}

// Expects "{}" in the pattern and does not check for it; a new entry in kTextOps must contain it
// once.
std::string fill(std::string_view pattern, std::string_view expr) {
  std::string out;
  size_t at = pattern.find("{}");
  out.append(pattern.substr(0, at));
  out.append(expr);
  out.append(pattern.substr(at + 2));
  return out;
}

// A value that is not a string is compared by its JSON text: 1999 becomes "1999" and true becomes
// "true".
std::string operand_text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A whole decimal floating-point text ("12", "-3.5", "1e3", "+2", "inf", "NaN"), or nothing.
std::optional<double> read_decimal(std::string_view t) {
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t.front() == '+' || t.front() == '-') {
    negative = t.front() == '-';
    t.remove_prefix(1);
    // from_chars accepts a minus of its own, so without this check "--5" would pass and come out
    // as 5.
    if (t.empty() || t.front() == '+' || t.front() == '-') return std::nullopt;
  }
  double d = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
  // Trailing characters refuse the whole text: "12abc" gives nothing, not 12.
  if (end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves d untouched on overflow or underflow: decide by the exponent's sign.
    bool tiny = t.find("e-") != std::string_view::npos || t.find("E-") != std::string_view::npos;
    d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -d : d;
}

// Cuts toward zero into int64, saturating at the ends; NaN gives 0.
int64_t saturating_cast(double d) {
  if (std::isnan(d)) return 0;
  // As a double this constant is 2^63, the first value too large for int64, so the cast below
  // stays within range.
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

}  // namespace

// Absent keys keep the defaults of SmartRules, and keys other than these four are ignored. Null
// counts as absent for `sort` and `limit`, but is a type fault for `match` and `rules`.
SmartRules read_smart_rules(const std::string& text) {
  Json j = parse_without_duplicates(text);
  if (!j.is_object()) wrong_type("", j, "an object");
  SmartRules out;
  if (auto it = j.find("match"); it != j.end()) {
    if (!it->is_string()) wrong_type("match", *it, "a string");
    out.match = it->get<std::string>();
  }
  if (auto it = j.find("rules"); it != j.end()) {
    if (!it->is_array()) wrong_type("rules", *it, "an array");
    for (size_t i = 0; i < it->size(); ++i) out.rules.push_back(read_rule((*it)[i], i));
  }
  if (auto it = j.find("sort"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) wrong_type("sort", *it, "a string or null");
    out.sort = it->get<std::string>();
  }
  if (auto it = j.find("limit"); it != j.end() && !it->is_null()) {
    // Must come before the is_number_integer test, which also holds for unsigned values: the JSON
    // library stores a non-negative integer as unsigned, and one above the int64 range has to be
    // refused, not wrapped.
    if (it->is_number_unsigned()) {
      uint64_t u = it->get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw std::invalid_argument("invalid value at `limit`: " + std::to_string(u) +
                                    " does not fit a 64-bit integer");
      out.limit = static_cast<int64_t>(u);
    } else if (it->is_number_integer()) {
      out.limit = it->get<int64_t>();
    } else {
      wrong_type("limit", *it, "a whole number or null");
    }
  }
  return out;
}

SmartRules parse_smart_rules(const std::optional<std::string>& text) {
  if (!text) return {};
  // One faulty rule discards the whole text, the good rules included. The default set then selects
  // every present song in album order, with no limit.
  try {
    return read_smart_rules(*text);
  } catch (const std::exception&) {
    return {};
  }
}

double operand_number(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) return read_decimal(v.get_ref<const std::string&>()).value_or(0.0);
  return 0.0;
}

// For 7.9 days and now = 1000000, d is 7, the span 604800 and the cutoff 395200. Negative days put
// the cutoff after `now`.
int64_t day_cutoff(double days, int64_t now) {
  int64_t d = saturating_cast(days);
  int64_t span = 0;
  if (__builtin_mul_overflow(d, int64_t{86400}, &span))
    span = d < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  int64_t cutoff = 0;
  // Subtracting a negative span can only overflow upward and a positive one downward, so the
  // span's sign picks the end to saturate at.
  if (__builtin_sub_overflow(now, span, &cutoff))
    cutoff = span < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return cutoff;
}

// With match "any", title contains "love" and rating gte 4 give "s.missing = 0 AND (s.title LIKE
// '%' || ? || '%' OR s.rating >= ?)" and the values "love" and 4.0. Each condition holds exactly
// one placeholder and is pushed together with its value; anything that breaks this pairing shifts
// the later values onto the wrong rules.
SmartSql smart_rules_sql(const SmartRules& rules, int64_t now) {
  SmartSql out;
  std::vector<std::string> conditions;
  for (const SmartRule& r : rules.rules) {
    if (const char* text_expr = find_named(kTextFields, r.field)) {
      const char* pattern = find_named(kTextOps, r.op);
      if (!pattern) continue;
      conditions.push_back(fill(pattern, text_expr));
      out.values.emplace_back(operand_text(r.value));
    } else if (const char* number_expr = find_named(kNumberFields, r.field)) {
      const char* op = find_named(kNumberOps, r.op);
      if (!op) continue;
      conditions.push_back(std::string(number_expr) + " " + op + " ?");
      out.values.emplace_back(operand_number(r.value));
    } else {
      for (const DateRule& d : kDateRules) {
        if (d.field == r.field && d.op == r.op) {
          conditions.push_back(d.sql);
          out.values.emplace_back(day_cutoff(operand_number(r.value), now));
          break;
        }
      }
    }
  }
  std::string joined;
  // Any other match text, known or not, means that all rules must hold.
  const char* glue = rules.match == "any" ? " OR " : " AND ";
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (i) joined += glue;
    joined += conditions[i];
  }
  // With no usable rule the condition is simply true, under "any" as well; empty parentheses would
  // not be valid SQL.
  if (joined.empty()) joined = "1";
  // AND binds tighter than OR, so without the parentheses an "any" set would let missing songs in.
  out.condition = "s.missing = 0 AND (" + joined + ")";
  const char* order = rules.sort ? find_named(kSorts, *rules.sort) : nullptr;
  out.order = order ? order : kAlbumOrder;
  return out;
}

// The clock is read once, so all date rules of a set share the same `now`.
SmartSql smart_rules_sql(const SmartRules& rules) { return smart_rules_sql(rules, db::now_seconds()); }

std::optional<int64_t> effective_limit(const SmartRules& rules) {
  // A limit of 0 or below passes the reading stage and means no limit here.
  if (rules.limit && *rules.limit > 0) return rules.limit;
  return std::nullopt;
}

}  // namespace orvanta::library
