#pragma once
// Smart playlist rules: reading the stored JSON text and translating it into an
// SQL condition, an order and the values bound to the condition's placeholders.
// Field, operator, match and sort names choose fixed clause texts from tables;
// the text of a rule never enters the SQL.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "lib/json.hpp"

namespace orvanta::library {

struct SmartRule {
  std::string field;
  std::string op;
  Json value;
};

struct SmartRules {
  std::string match = "all";
  std::vector<SmartRule> rules;
  std::optional<std::string> sort;
  std::optional<int64_t> limit;
};

// Reads a rules text strictly: one JSON object, no duplicate keys, the documented
// types. Throws std::invalid_argument with a description of the fault.
SmartRules read_smart_rules(const std::string& text);

// Never fails: an absent or unreadable text gives the default rule set.
SmartRules parse_smart_rules(const std::optional<std::string>& text);

struct SmartSql {
  std::string condition;          // "s.missing = 0 AND (...)", naming s, al and g
  std::vector<db::Value> values;  // one per "?" of the condition, in order
  std::string order;              // ORDER BY text
};

// `now` is the current time in Unix seconds, for the date fields.
SmartSql smart_rules_sql(const SmartRules& rules, int64_t now);
SmartSql smart_rules_sql(const SmartRules& rules);

// The limit to apply: the rule set's limit when above 0.
std::optional<int64_t> effective_limit(const SmartRules& rules);

// Helpers of the translation, exposed for their tests.
// A JSON operand as a float: numbers as they are, strings trimmed and read as a
// decimal number (0 when they do not read), booleans 1/0, anything else 0.
double operand_number(const Json& value);
// now - days * 86400 with days = operand cut toward zero; saturates instead of overflowing.
int64_t day_cutoff(double days, int64_t now);

}  // namespace orvanta::library
