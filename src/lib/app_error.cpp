/*
 * Builds the error texts the page shows from system error numbers, and a form tagged with the kind
 * for diagnostics.
 */
#include "lib/app_error.hpp"

#include <cstring>

namespace orvanta {

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

AppError AppError::io(int err) { return {Kind::Io, os_error_text(err)}; }

AppError AppError::io(const std::error_code& ec) {
  // Values of these two categories are errno numbers here; another category's number would get the
  // wrong text, so its own message is used.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) return io(ec.value());
  return {Kind::Io, ec.message()};
}

std::string AppError::diagnostic() const {
  switch (kind_) {
    case Kind::Sql: return "Sql(" + text() + ")";
    case Kind::Io: return "Io(" + text() + ")";
    case Kind::Shell: return "Shell(" + text() + ")";
    case Kind::Msg: return "Msg(\"" + text() + "\")";
  }
  return text();
}

}  // namespace orvanta
