#include "lib/json_input.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "lib/text.hpp"

namespace orvanta {

namespace {

// Reasons quote the text they stumbled on; an answer of one long string would
// otherwise come back whole.
constexpr size_t kReasonLimit = 200;

std::string nesting_reason() { return "nested deeper than " + std::to_string(kJsonNestingLimit) + " levels"; }

// The reader's own text without its "[json.exception...] " tag.
std::string reader_reason(const Json::exception& e) {
  std::string_view s = e.what();
  if (s.rfind("[json.exception.", 0) == 0) {
    size_t close = s.find("] ");
    if (close != std::string_view::npos) s.remove_prefix(close + 2);
  }
  return text::shortened(s, kReasonLimit);
}

}  // namespace

bool nests_within(std::string_view text, size_t limit) {
  size_t depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': {
        // Past the string: its closing quote is the first one that follows an
        // even run of backslashes (memchr: strings can be megabytes long).
        size_t open = i;
        for (;;) {
          const void* q = std::memchr(text.data() + i + 1, '"', text.size() - i - 1);
          if (!q) return true;
          i = static_cast<size_t>(static_cast<const char*>(q) - text.data());
          size_t slashes = 0;
          while (i - slashes - 1 > open && text[i - slashes - 1] == '\\') ++slashes;
          if (slashes % 2 == 0) break;
        }
        break;
      }
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

Json parse_outside_json(std::string_view text, const Json::parser_callback_t& callback) {
  if (!nests_within(text, kJsonNestingLimit)) throw std::invalid_argument(nesting_reason());
  try {
    return Json::parse(text.begin(), text.end(), callback);
  } catch (const Json::exception& e) {
    throw std::invalid_argument(reader_reason(e));
  }
}

std::optional<Json> read_outside_json(std::string_view text) {
  if (!nests_within(text, kJsonNestingLimit)) return std::nullopt;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace orvanta
