#pragma once
// The process: command line, shell backend, bridge server, set-up, event loop.
#include <cstdint>
#include <optional>

#include "lib/shell_backend.hpp"

namespace orvanta {

struct RunOptions {
  bool headless = false;
  std::optional<uint16_t> port;
};

// Parses --headless and --port N; throws std::invalid_argument with a usage text.
RunOptions parse_run_options(int argc, char** argv);

// Builds and runs the application; returns the process exit status.
int run(int argc, char** argv, const BackendFactory& make_desktop_backend);

}  // namespace orvanta
