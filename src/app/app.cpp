/*
 * Holds the application state for several threads and runs named commands against it. A call waits
 * for the state, is checked and admitted, then goes to one of two runtime queues, where invoke_now
 * runs it and passes the outcome to its callback. One mutex guards the state pointer, the stop
 * flag and the count of admitted calls. For shutdown, request_stop comes before wait_calls: once
 * the flag is set no call is admitted, so the count can only fall.
 */
#include "app/app.hpp"

#include "app/command_table.hpp"
#include "lib/runtime.hpp"
#include "shell/shell_commands.hpp"

namespace orvanta {

void App::set_state(std::unique_ptr<AppState> state) {
  {
    std::lock_guard lk(m_);
    state_ = std::move(state);
    // A state that arrives after the stop request is told to stop here, since request_stop had
    // none to tell.
    if (stopping_ && state_) state_->request_stop();
  }
  cv_.notify_all();
}

// Blocks until there is a state or a stop. Once stopping it returns null even if a state exists.
AppState* App::wait_ready() {
  std::unique_lock lk(m_);
  cv_.wait(lk, [&] { return state_ != nullptr || stopping_; });
  return stopping_ ? nullptr : state_.get();
}

void App::request_stop() {
  {
    std::lock_guard lk(m_);
    stopping_ = true;
    if (state_) state_->request_stop();
  }
  cv_.notify_all();
}

void App::wait_calls() {
  std::unique_lock lk(m_);
  cv_.wait(lk, [&] { return calls_ == 0; });
}

// Tests the flag and counts under one lock, so no call slips in after a stop. Each true result
// must be matched by one end_call.
bool App::begin_call() {
  std::lock_guard lk(m_);
  if (stopping_) return false;
  ++calls_;
  return true;
}

void App::end_call() {
  std::lock_guard lk(m_);
  // Notifying under the lock keeps wait_calls from returning before notify_all has finished.
  if (--calls_ == 0) cv_.notify_all();
}

AppState* App::state_if_ready() {
  std::lock_guard lk(m_);
  return state_.get();
}

namespace {
bool is_shell_command(const std::string& name) { return name.rfind("plugin:", 0) == 0; }

commands::Outcome quitting() { return {false, commands::error_to_invoke(AppError::quitting())}; }

// An admitted call: it ends when the call's task, and every copy of it, is gone.
class CallTicket {
 public:
  // Does not count the call itself; create it only after begin_call has returned true.
  explicit CallTicket(App& app) : app_(app) {}
  ~CallTicket() { app_.end_call(); }
  CallTicket(const CallTicket&) = delete;
  CallTicket& operator=(const CallTicket&) = delete;

 private:
  App& app_;
};

}  // namespace

commands::Outcome invoke_now(App& app, InvokeRequest request) {
  AppState* ready = app.wait_ready();
  if (!ready) return quitting();
  AppState& state = *ready;
  if (is_shell_command(request.name)) return shell::run_shell_command(app.services(), request);
  const commands::CommandDef* def = commands::registry().find(request.name);
  if (!def) return {false, commands::not_found(request.name)};
  // The call points into request's arguments, so request must outlive run_command.
  commands::Call call{request.name, request.args ? &*request.args : nullptr, request.window, &state};
  return commands::run_command(*def, call);
}

// May block the caller until the state is ready. Early refusals run done on the calling thread;
// otherwise the queued task runs it.
void invoke_handler(App& app, InvokeRequest request, std::function<void(commands::Outcome)> done) {
  if (!app.wait_ready()) {
    done(quitting());
    return;
  }
  if (!is_shell_command(request.name) && !commands::registry().find(request.name)) {
    done({false, commands::not_found(request.name)});
    return;
  }
  const commands::CommandDef* def = commands::registry().find(request.name);
  bool blocking = def && def->pool == commands::Pool::Blocking;
  if (!app.begin_call()) {
    done(quitting());
    return;
  }
  // The ticket goes with the task, so the call counts until the task (and what
  // it holds) is gone, also when it never runs.
  auto task = [&app, ticket = std::make_shared<CallTicket>(app), request = std::move(request),
               done = std::move(done)]() mutable {
    commands::Outcome out;
    try {
      out = invoke_now(app, std::move(request));
    } catch (...) {
      // Turns an exception into a failed outcome, so done still gets an answer.
      out = {false, Json("command failed")};
    }
    done(std::move(out));
    // What the call holds goes before its ticket.
    request = {};
    done = nullptr;
  };
  if (blocking)
    runtime::post_blocking(std::move(task));
  else
    runtime::post_command(std::move(task));
}

void App::invoke(InvokeRequest request, std::function<void(commands::Outcome)> done) {
  invoke_handler(*this, std::move(request), std::move(done));
}

}  // namespace orvanta
