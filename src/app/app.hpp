#pragma once
// The running application: the shell's services, the state that setup_app builds,
// the gate that holds page calls until set-up has finished, and the count of the
// calls under way, which the way out waits for.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/json.hpp"
#include "lib/page_calls.hpp"

namespace orvanta {

class App : public PageCalls {
 public:
  explicit App(Services services) : services_(services) {}
  // The state goes only after the calls under way have ended.
  ~App() override {
    request_stop();
    wait_calls();
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  void invoke(InvokeRequest request, std::function<void(commands::Outcome)> done) override;

  const Services& services() const { return services_; }

  // Called once by set-up; releases every call waiting in wait_ready().
  void set_state(std::unique_ptr<AppState> state);
  // Blocks until set-up has finished; returns the state, or null once the
  // program is asked to stop.
  AppState* wait_ready();
  AppState* state_if_ready();

  // The way out's first step: calls are refused from now on (AppError::quitting),
  // calls waiting for set-up are released, and the state is asked to stop, so
  // that every wait of a running call gives way.
  void request_stop();
  // Waits until every call admitted has ended: afterwards no call uses the state.
  void wait_calls();
  // A call's task is admitted before it is posted (false once stop is asked) and
  // ends after its outcome has been handed on.
  bool begin_call();
  void end_call();

 private:
  Services services_;
  std::mutex m_;
  std::condition_variable cv_;
  std::unique_ptr<AppState> state_;
  bool stopping_ = false;
  size_t calls_ = 0;
};

// Matches the name and starts the call as a task; `done` is called exactly once,
// on a worker thread, with the outcome (on the calling thread when the call is
// refused). Waits for set-up first.
void invoke_handler(App& app, InvokeRequest request, std::function<void(commands::Outcome)> done);

// Runs a call to its outcome on the calling thread (tests and the shell commands).
commands::Outcome invoke_now(App& app, InvokeRequest request);

}  // namespace orvanta
