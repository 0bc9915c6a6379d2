#pragma once
// What the bridge hands page calls to: the program's command table and the shell's
// own commands behind one entry. The program's start-up provides it.
#include <functional>
#include <optional>
#include <string>

#include "lib/commands.hpp"
#include "lib/json.hpp"

namespace orvanta {

// A page call as the bridge hands it over.
struct InvokeRequest {
  std::string name;
  std::optional<Json> args;  // nullopt: the body was not JSON (the raw-bytes case)
  std::string window = "main";
};

class PageCalls {
 public:
  virtual ~PageCalls() = default;
  // Matches the name and starts the call as a task; `done` is called exactly once,
  // on a worker thread, with the outcome. Waits for set-up first.
  virtual void invoke(InvokeRequest request, std::function<void(commands::Outcome)> done) = 0;
};

}  // namespace orvanta
