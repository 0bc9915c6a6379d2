#include "lib/json.hpp"

namespace orvanta {

std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  static const char kReplacement[] = "\xEF\xBF\xBD";
  while (i < n) {
    unsigned char c = p[i];
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else { out += kReplacement; ++i; continue; }
    size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      unsigned char cc = p[i + k];
      if ((cc & 0xC0) != 0x80) break;
      // Reject overlong forms, surrogates and values past U+10FFFF at the second byte.
      if (k == 1) {
        if (c == 0xE0 && cc < 0xA0) break;
        if (c == 0xED && cc > 0x9F) break;
        if (c == 0xF0 && cc < 0x90) break;
        if (c == 0xF4 && cc > 0x8F) break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (k == len) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      // One replacement per maximal invalid subpart, as the Unicode standard recommends.
      out += kReplacement;
      i += k;
    }
  }
  return out;
}

}  // namespace orvanta
