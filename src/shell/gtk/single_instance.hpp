#pragma once
// The desktop program's single-instance activation over the session bus: the
// running program owns the application id, and a second start asks it to show
// its main window.
#include <functional>

typedef struct _GApplication GApplication;

namespace orvanta::gtk {

class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  // Registers the running program; `on_activate` runs on the main thread when a
  // second start asks for it. Does nothing without a session bus.
  void serve(std::function<void()> on_activate);

  // Asks the registered program to show its main window; false without a session
  // bus or when no program answers for the id.
  static bool ask_running_program();

 private:
  GApplication* app_ = nullptr;
  std::function<void()> on_activate_;
};

}  // namespace orvanta::gtk
