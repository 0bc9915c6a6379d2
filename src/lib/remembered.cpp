#include "lib/remembered.hpp"

#include <memory>

#include "lib/app_state.hpp"
#include "lib/current_version.hpp"
#include "lib/read_cache.hpp"

namespace orvanta::commands {

size_t json_bytes(const Json& j) {
  size_t n = sizeof(Json);
  if (j.is_string()) return n + j.get_ref<const std::string&>().capacity();
  if (j.is_object())
    for (const auto& [k, v] : j.items()) n += k.capacity() + sizeof(std::string) + json_bytes(v);
  else if (j.is_array())
    for (const auto& v : j) n += json_bytes(v);
  return n;
}

Body remembered(Body body, Reads reads) {
  return [body = std::move(body), reads](Call& c) -> Answer {
    std::string key = "call:" + c.name + ":" + (c.args ? c.args->dump() : std::string());
    std::optional<DataVersion> v = current_version(c.app());
    if (!v) {
      auto conn = c.app().db.lock();
      v = data_version_of(*conn);
    }
    if (v)
      if (auto hit = c.app().read_cache.find<Answer>(*v, key)) return *hit;
    // The body reads under its own lock. Should a write land in between, the
    // value may be newer than the version it is kept under, never older: once
    // the write is seen, the value kept under the older version is dropped.
    Answer out = body(c);
    if (v) {
      size_t bytes = out.is_text() ? sizeof(Answer) + out.text()->capacity() : json_bytes(out.value());
      c.app().read_cache.keep<Answer>(*v, std::move(key), std::make_shared<const Answer>(out), bytes, reads);
    }
    return out;
  };
}

}  // namespace orvanta::commands
