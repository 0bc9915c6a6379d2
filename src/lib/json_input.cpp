#include "lib/json_input.hpp"

#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Builds the value from the reader's events as nlohmann's own builder does, but
// in time linear in the text. nlohmann's builder finds an ordered object's key by
// walking the keys before it, and its builder with a parse callback walks the
// whole enclosing array each time an object ends: both take time by the square
// of the count. Here each open object keeps its keys in a hash table.
class ValueBuilder {
 public:
  ValueBuilder(Json& root, DuplicateKeyReason duplicate_reason) : root_(root), duplicate_reason_(duplicate_reason) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(Json::number_integer_t v) { return add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
  bool string(Json::string_t& v) { return add(std::move(v)); }
  bool binary(Json::binary_t& v) { return add(std::move(v)); }

  bool start_object(std::size_t) {
    open_.push_back(Open{place(Json::value_t::object), {}});
    return true;
  }
  bool key(Json::string_t& k) {
    Open& o = open_.back();
    // The members as the vector they are: nlohmann's own look-ups walk them.
    auto& members = static_cast<Json::object_t::Container&>(o.value->get_ref<Json::object_t&>());
    auto [at, fresh] = o.keys.try_emplace(k, members.size());
    if (!fresh) {
      if (duplicate_reason_) throw std::invalid_argument(duplicate_reason_(k));
      member_ = &members[at->second].second;  // the first place, the last value
      return true;
    }
    // The key is new: added at the end without nlohmann's search for it.
    members.emplace_back(std::move(k), nullptr);
    member_ = &members.back().second;
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open_.push_back(Open{place(Json::value_t::array), {}});
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  struct Open {
    Json* value;
    std::unordered_map<std::string, size_t> keys;  // an object's keys with their places
  };

  template <class V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }

  // Puts the value where the reader is: the root, the end of the open array or
  // the open object's member named last.
  template <class V>
  Json* place(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& parent = *open_.back().value;
    if (parent.is_array()) {
      auto& items = parent.get_ref<Json::array_t&>();
      items.emplace_back(std::forward<V>(v));
      return &items.back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }

  Json& root_;
  DuplicateKeyReason duplicate_reason_;
  std::vector<Open> open_;
  Json* member_ = nullptr;
};

Json build_outside_json(std::string_view text, DuplicateKeyReason duplicate_reason) {
  if (!nests_within(text, kJsonNestingLimit)) throw std::invalid_argument(nesting_reason());
  Json value;
  ValueBuilder builder(value, duplicate_reason);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    throw std::invalid_argument(reader_reason(e));
  }
  return value;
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

Json parse_outside_json(std::string_view text) { return build_outside_json(text, nullptr); }

Json parse_outside_json_unique(std::string_view text, DuplicateKeyReason duplicate_reason) {
  return build_outside_json(text, duplicate_reason);
}

std::optional<Json> read_outside_json(std::string_view text) {
  try {
    return build_outside_json(text, nullptr);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace orvanta
