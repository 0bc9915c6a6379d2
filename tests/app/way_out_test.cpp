// The way out of the running application: calls are refused once it has begun,
// every wait of a running call gives way, and it waits for the calls admitted
// before it, so none uses the state after it is shut down.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "support/fake_http.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace orvanta {
namespace {

const Json kQuitting = "Orvanta is quitting";

class app_way_out : public testing::Test {
 protected:
  void make_ready() { app.set_state(test::fresh_app_state(dir.path(), app.services())); }

  // Starts a call on a thread of its own (a call waits for set-up); its outcome
  // arrives in the future.
  std::future<commands::Outcome> start(const std::string& name, const Json& args = Json::object()) {
    auto promise = std::make_shared<std::promise<commands::Outcome>>();
    auto outcome = promise->get_future();
    std::thread([this, name, args, promise] {
      app.invoke({name, args, "main"}, [promise](commands::Outcome o) { promise->set_value(std::move(o)); });
    }).detach();
    return outcome;
  }

  static bool ready(std::future<commands::Outcome>& f) {
    return f.wait_for(test::kWaitLimit) == std::future_status::ready;
  }

  test::TempDir dir;
  test::RecordingEvents events;
  test::FakePlatform platform;
  FileScope scope;
  App app{Services{&events, &platform, &scope}};
};

TEST_F(app_way_out, CallsWaitingForSetUpAndCallsAfterTheStartAreRefused) {
  auto early = start("songs_count");
  app.request_stop();
  ASSERT_TRUE(ready(early)) << "the call still waits for set-up";
  auto out = early.get();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.value, kQuitting);

  // A state that arrives afterwards is asked to stop at once, and runs no call.
  make_ready();
  EXPECT_TRUE(app.state_if_ready()->stop_requested());
  auto late = start("songs_count");
  ASSERT_TRUE(ready(late));
  EXPECT_EQ(late.get().value, kQuitting);
  app.wait_calls();
}

TEST_F(app_way_out, RunningCallsEndTheirWaitsAndAreWaitedFor) {
  make_ready();
  // A station directory that takes the request and never answers.
  test::FakeHttp silent{[](test::FakeHttp& server, int fd, const test::SeenRequest&) { server.wait_peer_close(fd); }};
  ::setenv("ORVANTA_STATION_DIRECTORY", silent.url("/").c_str(), 1);
  AppState& state = *app.state_if_ready();
  state.scan_lock.lock();  // a scan holds it
  auto search = start("radio_search", {{"query", "x"}});
  auto purge = start("purge_missing");
  ASSERT_TRUE(test::wait_until([&] { return silent.requests().size() == 1 && state.scan_lock.waiting() == 1; }));

  app.request_stop();
  auto waited = std::async(std::launch::async, [&] { app.wait_calls(); });
  const bool ended = waited.wait_for(test::kWaitLimit) == std::future_status::ready;
  state.scan_lock.unlock();
  ::unsetenv("ORVANTA_STATION_DIRECTORY");
  ASSERT_TRUE(ended) << "a call kept waiting";
  // Both answered before the way out went on.
  ASSERT_EQ(search.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  ASSERT_EQ(purge.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(search.get().value, "Couldn't reach the station directory: the request was stopped");
  EXPECT_EQ(purge.get().value, kQuitting);
}

TEST_F(app_way_out, CallsAtTheWayOutAreFinishedOrRefused) {
  make_ready();
  // Calls keep coming from several threads, on both pools, while the way out starts.
  constexpr int kThreads = 4, kCalls = 400;
  std::atomic<int> answered{0}, ran_after_the_way_out{0};
  std::atomic<bool> past_the_wait{false};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const char* name = (i + t) % 3 == 0 ? "purge_missing" : "songs_count";
        app.invoke({name, Json::object(), "main"}, [&](commands::Outcome o) {
          // A call that ran its command after the wait would use the state.
          if (past_the_wait && !(o.value == kQuitting)) ++ran_after_the_way_out;
          ++answered;
        });
      }
    });
  }
  const bool under_way = test::wait_until([&] { return answered >= kCalls / 2; });
  app.request_stop();
  app.wait_calls();
  past_the_wait = true;
  for (auto& c : callers) c.join();
  EXPECT_TRUE(under_way);
  // Every call got its one answer by now: none is left to run later.
  EXPECT_EQ(answered, kThreads * kCalls);
  EXPECT_EQ(ran_after_the_way_out, 0);
}

}  // namespace
}  // namespace orvanta
