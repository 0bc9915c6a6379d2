/*
 * Sends events whose failure must not disturb the caller, and checks event names byte by byte.
 */
#include "lib/events.hpp"

namespace orvanta {

void emit_quietly(EventSink& sink, const std::string& event, const Json& payload) {
  try {
    sink.emit_all(event, payload);
  } catch (...) {
  }
}

bool is_legal_event_name(const std::string& name) {
  if (name.empty()) return false;
  // Bytes of non-ASCII characters fall outside every range, so "é" is refused.
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace orvanta
