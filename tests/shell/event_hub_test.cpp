/*
 * Checks how events emitted through the hub become numbered JSON frames and reach the senders
 * subscribed under a window label. Each emit checks the name, takes the next id and hands the
 * frame to the matching senders, or to all of them for emit_all. The fixture's senders store their
 * frames by label, so a test can compare content and order after the emits return.
 */
#include "shell/event_hub.hpp"

#include <gtest/gtest.h>

#include "lib/app_error.hpp"

namespace orvanta::shell {
namespace {

class EventHubTest : public ::testing::Test {
 protected:
  // Subscribes a sender that keeps its frames under the label; the returned id is what unsubscribe
  // needs.
  int64_t record(const std::string& label) {
    return hub.subscribe(label, [this, label](const std::string& f) { frames[label].push_back(f); });
  }
  EventHub hub;
  std::map<std::string, std::vector<std::string>> frames;
};

using shell_event_hub = EventHubTest;

TEST_F(shell_event_hub, FramesGoToTheAddressedWindowsInOrder) {
  record("main");
  record("mini");
  hub.emit_all("scan-progress", Json{{"done", 1}});
  hub.emit_to("mini", "player:state", "playing");
  // Nobody listens under this label, yet the event uses up id 3, so the next one is 4.
  hub.emit_to("nobody", "x", nullptr);
  hub.emit_to("main", "y", Json::array({1, 2}));

  EXPECT_EQ(frames["main"], (std::vector<std::string>{R"({"event":"scan-progress","id":1,"payload":{"done":1}})",
                                                      R"({"event":"y","id":4,"payload":[1,2]})"}));
  EXPECT_EQ(frames["mini"], (std::vector<std::string>{R"({"event":"scan-progress","id":1,"payload":{"done":1}})",
                                                      R"({"event":"player:state","id":2,"payload":"playing"})"}));
}

TEST_F(shell_event_hub, IllegalNamesThrowAndDeliverNothing) {
  record("main");
  // Empty names, spaces, dots and letters outside ASCII are refused by both emit calls.
  for (const char* name : {"", "has space", "dot.name", "émoji"}) {
    EXPECT_THROW(hub.emit_all(name, nullptr), AppError) << name;
    EXPECT_THROW(hub.emit_to("main", name, nullptr), AppError) << name;
  }
  try {
    hub.emit_all("a b", nullptr);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Shell);
  }
  EXPECT_TRUE(frames["main"].empty());
}

TEST_F(shell_event_hub, UnsubscribedSendersAndFailingSendersAreSkipped) {
  int64_t gone = record("main");
  // This sender stands between the removed one and a working one, so its exception must neither
  // reach the emitter nor stop the later delivery.
  hub.subscribe("main", [](const std::string&) { throw std::runtime_error("broken pipe"); });
  record("main");
  hub.unsubscribe(gone);
  hub.emit_all("ping", nullptr);
  // Exactly one frame: the removed sender shares this list and would have made it two.
  ASSERT_EQ(frames["main"].size(), 1u);
}

TEST_F(shell_event_hub, InvalidUtf8IsReplacedAndListenersSeeTheLabel) {
  std::vector<std::string> seen;
  // The listener hears of every emit, even one for a window with no subscriber.
  hub.on_emit(
      [&](const std::string& label, const std::string& event, const Json&) { seen.push_back(label + "/" + event); });
  record("main");
  hub.emit_all("title",
               "a\xff"
               "b");
  hub.emit_to("mini", "only-mini", nullptr);
  // The lone byte 0xFF is not valid UTF-8 and becomes U+FFFD, so the frame stays valid text for a
  // WebSocket.
  EXPECT_EQ(frames["main"][0],
            "{\"event\":\"title\",\"id\":1,\"payload\":\"a\xEF\xBF\xBD"
            "b\"}");
  // emit_all reports an empty label, which tells it apart from an event for one window.
  EXPECT_EQ(seen, (std::vector<std::string>{"/title", "mini/only-mini"}));
}

}  // namespace
}  // namespace orvanta::shell
