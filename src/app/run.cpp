/*
 * Takes the process from its command line to its exit: options, folders, instance lock, shell
 * backend, bridge server and then the backend's event loop. The server starts before set-up has
 * run, because set-up is a callback given to that loop; calls that arrive early wait in App until
 * set_state. Bad arguments return 2 and other failures to start end with status 1. After the loop,
 * running calls are drained before the state is shut down.
 */
#include "app/run.hpp"

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/setup.hpp"
#include "app/warming.hpp"
#include "lib/file_scope.hpp"
#include "lib/heap.hpp"
#include "lib/instance_lock.hpp"
#include "shell/bridge_server.hpp"
#include "shell/event_hub.hpp"
#include "shell/headless_backend.hpp"

namespace orvanta {

RunOptions parse_run_options(int argc, char** argv) {
  RunOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--port" && i + 1 < argc) {
      std::string v = argv[++i];
      size_t used = 0;
      unsigned long n = 0;
      try {
        n = std::stoul(v, &used);
      } catch (...) {
        used = 0;
      }
      // An empty value makes stoul throw, which leaves used equal to v.size() at 0, so the n == 0
      // test refuses it; "80x" is refused because used is 2 while the size is 3.
      if (used != v.size() || n == 0 || n > 65535) throw std::invalid_argument("--port takes a number from 1 to 65535");
      o.port = static_cast<uint16_t>(n);
    } else {
      throw std::invalid_argument("usage: orvanta [--headless] [--port N]");
    }
  }
  return o;
}

int run(int argc, char** argv, const BackendFactory& make_desktop_backend) {
  heap::configure();
  // A write to a socket whose other end has closed then fails with EPIPE instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  RunOptions options;
  try {
    options = parse_run_options(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::cerr << e.what() << std::endl;
    return 2;
  }

  AppFolders folders;
  try {
    folders = resolve_folders();
    std::filesystem::create_directories(folders.data);
  } catch (const std::exception& e) {
    std::cerr << "Orvanta could not start: " << e.what() << std::endl;
    return 1;
  }

  // One program per data folder, decided before anything listens or reads the library.
  std::string holder;
  std::optional<InstanceLock> instance;
  try {
    instance = InstanceLock::take(folders.data, holder);
  } catch (const std::exception& e) {
    std::cerr << "Orvanta could not start: " << e.what() << std::endl;
    return 1;
  }

  std::unique_ptr<ShellBackend> backend;
  // Made before the lock's result is looked at, since handing over to the running program goes
  // through the backend. With --headless it stays null, so a second start prints the text and
  // returns 1.
  if (!options.headless && make_desktop_backend) backend = make_desktop_backend({folders.data, folders.cache});
  if (!instance) {
    if (backend && backend->hand_over_to_running()) return 0;
    std::cerr << already_running_text(holder) << std::endl;
    return 1;
  }
  if (!backend) backend = std::make_unique<shell::HeadlessBackend>();

  shell::EventHub hub;
  FileScope scope;
  Services services{&hub, &backend->platform(), &scope};
  App app(services);

  shell::BridgeServer server(app, hub, scope, {options.port, folders.data / "bridge-port"});
  try {
    server.start();
  } catch (const std::exception& e) {
    std::cerr << "error while building Orvanta: " << e.what() << std::endl;
    return 1;
  }

  int status = 0;
  backend->run_event_loop(server.launch_url(false), [&] {
    try {
      app.set_state(setup_app(folders, services));
      start_warming(*app.state_if_ready(), hub);
    } catch (const std::exception& e) {
      std::cerr << "Orvanta could not start: " << e.what() << std::endl;
      std::_Exit(1);
    }
    if (backend->headless()) {
      std::cout << "Orvanta is ready at " << server.launch_url(false) << std::endl;
    }
  });
  // The way out: calls are refused from now on and every wait of a running one
  // gives way (network, scan_lock, set-up); the bridge's connections end; the
  // calls' tasks are waited for, so none uses the state after it is shut down.
  app.request_stop();
  server.stop();
  app.wait_calls();
  // Null when the loop ended before set-up had finished; there is then no state to shut down.
  if (AppState* state = app.state_if_ready()) shut_down_app(*state);
  std::cout.flush();
  // _Exit runs no destructors and need not flush streams, so std::cout is flushed by hand and the
  // library must already be closed by shut_down_app.
  std::_Exit(status);
}

}  // namespace orvanta
