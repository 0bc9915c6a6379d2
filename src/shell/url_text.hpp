#pragma once
// Decoding the parts of a request target: percent escapes and query parameters.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta::shell {

// Replaces every %XX escape by its byte; a malformed escape stays as written and
// '+' stays a plus (paths do not use form encoding).
std::string percent_decode(std::string_view text);

// The value of the first `name=` parameter of a query string (without the '?'),
// percent-decoded with '+' read as a space; nullopt when absent.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

// Splits a request target at its '?': {path, query}.
std::pair<std::string_view, std::string_view> split_target(std::string_view target);

}  // namespace orvanta::shell
