#include "library/listening_text.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "lib/json_text.hpp"

namespace orvanta::library {

namespace {

template <class T>
std::string value_text(const T& v) {
  JsonWriter w;
  w.value(v);
  return w.take();
}

}  // namespace

std::shared_ptr<const std::string> with_listening(std::shared_ptr<const std::string> kept, int64_t song_id,
                                                  const Listening& now) {
  const std::string_view text = *kept;
  // A record's start and its members' keys, found by their quotes: every quote
  // inside a string is written escaped, so a quote after '{' or ',' is one of
  // the text's own and these are found nowhere but where the writer put them.
  // A song record is the one object whose second key is "path".
  const std::string start = "{\"id\":" + value_text(song_id) + ",\"path\":\"";
  // The members in the order the record writes them, with numbers and
  // booleans only between them.
  const std::array<std::pair<std::string_view, std::string>, 3> members = {{
      {",\"favorite\":", value_text(now.favorite)},
      {",\"playCount\":", value_text(now.play_count)},
      {",\"rating\":", value_text(now.rating)},
  }};
  std::string out;
  size_t copied = 0;  // text before this is in `out`
  for (size_t at = text.find(start); at != std::string_view::npos; at = text.find(start, at)) {
    if (out.empty()) out.reserve(text.size() + 64);
    for (const auto& [key, value] : members) {
      at = text.find(key, at);
      if (at == std::string_view::npos) return nullptr;
      const size_t begin = at + key.size();
      // A number or a boolean, ended by the next member or the record's end.
      const size_t end = text.find_first_of(",}", begin);
      if (end == std::string_view::npos) return nullptr;
      out.append(text, copied, begin - copied).append(value);
      copied = at = end;
    }
  }
  if (copied == 0) return kept;
  out.append(text, copied);
  return std::make_shared<const std::string>(std::move(out));
}

}  // namespace orvanta::library
