/*
 * Builds a save copy's name from prefix, tag and extension, and recognises one by checking those
 * three parts in the same order.
 */
#include "tags/save_leftovers.hpp"

namespace orvanta::tags {

namespace {
constexpr std::string_view kPrefix = ".orvanta-";
}

std::string save_copy_name(std::string_view tag, std::string_view extension) {
  std::string out(kPrefix);
  out += tag;
  out += extension;
  return out;
}

bool is_save_leftover_name(std::string_view name) {
  if (name.size() < kPrefix.size() + kSaveCopyTagLength || name.substr(0, kPrefix.size()) != kPrefix) return false;
  for (char c : name.substr(kPrefix.size(), kSaveCopyTagLength))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  std::string_view extension = name.substr(kPrefix.size() + kSaveCopyTagLength);
  if (extension.empty()) return true;
  // ".orvanta-0123456789.mp3" leaves ".mp3" here and passes; a remainder of ".tar.gz" fails on its
  // second dot.
  return extension.front() == '.' && extension.find('.', 1) == std::string_view::npos &&
         extension.find('/') == std::string_view::npos;
}

}  // namespace orvanta::tags
