#include "shell/event_hub.hpp"

#include <algorithm>

#include "lib/app_error.hpp"

namespace orvanta::shell {

int64_t EventHub::subscribe(const std::string& window_label, Sender sender) {
  std::lock_guard lk(m_);
  int64_t id = next_sub_++;
  subs_.push_back({id, window_label, std::move(sender)});
  return id;
}

void EventHub::unsubscribe(int64_t id) {
  std::lock_guard lk(m_);
  subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [id](const Sub& s) { return s.id == id; }), subs_.end());
}

void EventHub::emit_all(const std::string& event, const Json& payload) { send(nullptr, event, payload); }

void EventHub::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  send(&label, event, payload);
}

void EventHub::on_emit(std::function<void(const std::string&, const std::string&, const Json&)> f) {
  std::lock_guard lk(m_);
  listeners_.push_back(std::move(f));
}

void EventHub::send(const std::string* label, const std::string& event, const Json& payload) {
  if (!is_legal_event_name(event))
    throw AppError::shell("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  decltype(listeners_) listeners;
  {
    // Senders run under the lock: each connection gets frames in id order, and no
    // sender is called once unsubscribe has returned. Senders only queue the frame.
    std::lock_guard lk(m_);
    Json frame = Json::object();
    frame["event"] = event;
    frame["id"] = next_event_++;
    frame["payload"] = payload;
    std::string text = dump_json(frame);
    for (const Sub& s : subs_) {
      if (label && s.label != *label) continue;
      try {
        s.sender(text);
      } catch (...) {
        // One broken connection must not keep the event from the others.
      }
    }
    listeners = listeners_;
  }
  const std::string every;
  for (auto& f : listeners) {
    try {
      f(label ? *label : every, event, payload);
    } catch (...) {
    }
  }
}

}  // namespace orvanta::shell
