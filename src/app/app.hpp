#pragma once
// The running application: the shell's services, the state that setup_app builds,
// and the gate that holds page calls until set-up has finished.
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

  void invoke(InvokeRequest request, std::function<void(commands::Outcome)> done) override;

  const Services& services() const { return services_; }

  // Called once by set-up; releases every call waiting in wait_ready().
  void set_state(std::unique_ptr<AppState> state);
  // Blocks until set-up has finished; returns the state.
  AppState& wait_ready();
  AppState* state_if_ready();

 private:
  Services services_;
  std::mutex m_;
  std::condition_variable cv_;
  std::unique_ptr<AppState> state_;
};

// Matches the name and starts the call as a task; `done` is called exactly once,
// on a worker thread, with the outcome. Waits for set-up first.
void invoke_handler(App& app, InvokeRequest request, std::function<void(commands::Outcome)> done);

// Runs a call to its outcome on the calling thread (tests and the shell commands).
commands::Outcome invoke_now(App& app, InvokeRequest request);

}  // namespace orvanta
