#include "lib/user_labels.hpp"

#include <string>

#include "lib/app_error.hpp"
#include "lib/text.hpp"

namespace orvanta {

void check_name_size(std::string_view what, std::string_view name) {
  // A code point takes at least one byte: short texts need no counting.
  if (name.size() <= kMaxNameCharacters || text::count_code_points(name) <= kMaxNameCharacters) return;
  throw AppError::msg(std::string(what) + " is too long (at most " + std::to_string(kMaxNameCharacters) +
                      " characters)");
}

void check_label_size(std::string_view label) {
  if (label.size() <= kMaxLabelBytes) return;
  throw AppError::msg("Invalid label: longer than " + std::to_string(kMaxLabelBytes) + " bytes");
}

}  // namespace orvanta
