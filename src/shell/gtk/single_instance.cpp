/*
 * Lets the running program hold an application id on the session bus so that a later start can
 * find it. Both sides register through registered_application; GIO makes the first one primary and
 * later ones remote. serve keeps its object until destruction, while ask_running_program uses a
 * temporary one and activates the primary if it finds itself remote.
 */
#include "shell/gtk/single_instance.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "lib/about.hpp"

namespace orvanta::gtk {

namespace {

// Only an existing bus is used: no bus daemon is ever started for this.
bool session_bus_present() {
  // The address variable decides first; otherwise a runtime directory of /run/user/1000 means
  // looking for /run/user/1000/bus. With the error code, a failed check counts as absent and does
  // not throw.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// The caller owns the returned reference; null means registration failed.
GApplication* registered_application(GError** error) {
  GApplication* app = g_application_new(about::kBundleId, static_cast<GApplicationFlags>(0));
  if (!g_application_register(app, nullptr, error)) {
    g_object_unref(app);
    return nullptr;
  }
  return app;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (app_) g_object_unref(app_);
}

void SingleInstance::serve(std::function<void()> on_activate) {
  if (app_ || !session_bus_present()) return;
  on_activate_ = std::move(on_activate);
  GError* error = nullptr;
  app_ = registered_application(&error);
  if (!app_) {
    // Not fatal: the program carries on without activation.
    std::cerr << "shell: single-instance activation is off: " << (error ? error->message : "no session bus")
              << std::endl;
    if (error) g_error_free(error);
    return;
  }
  // The plus turns the lambda into a plain function pointer for G_CALLBACK. `this` is passed raw,
  // which works because the class cannot be copied or moved.
  g_signal_connect(app_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     auto* s = static_cast<SingleInstance*>(self);
                     if (s->on_activate_) s->on_activate_();
                   }),
                   this);
}

bool SingleInstance::ask_running_program() {
  if (!session_bus_present()) return false;
  GError* error = nullptr;
  GApplication* app = registered_application(&error);
  // A failed registration is treated like no running program.
  if (error) g_error_free(error);
  if (!app) return false;
  bool remote = g_application_get_is_remote(app);
  if (remote) {
    g_application_activate(app);
    // The caller may exit straight afterwards, so the queued activation is written out first.
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  // If no other program held the id, this process took it briefly; dropping the object gives it up
  // again.
  g_object_unref(app);
  return remote;
}

}  // namespace orvanta::gtk
