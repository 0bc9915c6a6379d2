#pragma once
// Delivers events to the pages: every WebSocket connection of /events registers
// here with its window label; an event goes out as one text frame
// {"event": NAME, "id": N, "payload": P} to each connection it is addressed to.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/events.hpp"

namespace orvanta::shell {

class EventHub : public EventSink {
 public:
  using Sender = std::function<void(const std::string& frame)>;  // must not block for long

  // Returns a subscription id; the sender is called from the emitting thread.
  int64_t subscribe(const std::string& window_label, Sender sender);
  void unsubscribe(int64_t id);

  void emit_all(const std::string& event, const Json& payload) override;
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override;

  // Native-side listeners (tests, the tray): called for every event sent to any window.
  void on_emit(std::function<void(const std::string& label, const std::string& event, const Json&)> f);

 private:
  void send(const std::string* label, const std::string& event, const Json& payload);
  struct Sub {
    int64_t id;
    std::string label;
    Sender sender;
  };
  std::mutex m_;
  std::vector<Sub> subs_;
  int64_t next_sub_ = 1;
  int64_t next_event_ = 1;
  std::vector<std::function<void(const std::string&, const std::string&, const Json&)>> listeners_;
};

}  // namespace orvanta::shell
