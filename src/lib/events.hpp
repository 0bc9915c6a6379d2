#pragma once
// Events pushed to the pages. The shell's event hub implements this; tests use a recorder.
#include <string>

#include "lib/json.hpp"

namespace orvanta {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // To every window. Throws AppError(Shell) for an illegal event name.
  virtual void emit_all(const std::string& event, const Json& payload) = 0;
  // To the windows with this label only.
  virtual void emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;
};

// Emits to every window and drops any failure (most events are best-effort).
void emit_quietly(EventSink& sink, const std::string& event, const Json& payload);

// The shell's rule for event names: non-empty, only letters, digits, '-', '/', ':' and '_'.
bool is_legal_event_name(const std::string& name);

}  // namespace orvanta
