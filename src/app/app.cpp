#include "app/app.hpp"

#include "app/command_table.hpp"
#include "lib/runtime.hpp"
#include "shell/shell_commands.hpp"

namespace orvanta {

void App::set_state(std::unique_ptr<AppState> state) {
  {
    std::lock_guard lk(m_);
    state_ = std::move(state);
  }
  cv_.notify_all();
}

AppState& App::wait_ready() {
  std::unique_lock lk(m_);
  cv_.wait(lk, [&] { return state_ != nullptr; });
  return *state_;
}

AppState* App::state_if_ready() {
  std::lock_guard lk(m_);
  return state_.get();
}

namespace {
bool is_shell_command(const std::string& name) { return name.rfind("plugin:", 0) == 0; }
}  // namespace

commands::Outcome invoke_now(App& app, InvokeRequest request) {
  AppState& state = app.wait_ready();
  if (is_shell_command(request.name)) return shell::run_shell_command(app.services(), request);
  const commands::CommandDef* def = commands::registry().find(request.name);
  if (!def) return {false, commands::not_found(request.name)};
  commands::Call call{request.name, request.args ? &*request.args : nullptr, request.window, &state};
  return commands::run_command(*def, call);
}

void invoke_handler(App& app, InvokeRequest request, std::function<void(commands::Outcome)> done) {
  app.wait_ready();
  if (!is_shell_command(request.name) && !commands::registry().find(request.name)) {
    done({false, commands::not_found(request.name)});
    return;
  }
  const commands::CommandDef* def = commands::registry().find(request.name);
  bool blocking = def && def->pool == commands::Pool::Blocking;
  auto task = [&app, request = std::move(request), done = std::move(done)]() mutable {
    commands::Outcome out;
    try {
      out = invoke_now(app, std::move(request));
    } catch (...) {
      out = {false, Json("command failed")};
    }
    done(std::move(out));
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
