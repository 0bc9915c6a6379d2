/*
 * Chooses between the desktop backend and headless running, then drives the GTK main loop until it
 * is told to quit. make_gtk_shell marks the main thread before it builds the shell, since the
 * main_thread helpers compare against that mark. run_event_loop opens the window, registers the
 * single instance, queues the ready callback and blocks in gtk_main.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "shell/gtk/main_thread.hpp"

namespace orvanta::gtk {

namespace {

// g_unix_signal_add calls this from the main loop and not inside the signal handler, so a GTK call
// is allowed here.
gboolean on_stop_signal(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// An empty variable counts as unset: DISPLAY="" with WAYLAND_DISPLAY="wayland-0" still gives true.
bool has_display_variable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

GtkShell::GtkShell(std::filesystem::path data_dir, std::filesystem::path cache_dir)
    : platform_(std::move(data_dir), std::move(cache_dir)) {}

void GtkShell::run_event_loop(const std::string& main_url, std::function<void()> on_ready) {
  platform_.open_main_window(main_url);
  instance_.serve([this] { platform_.show_main_window(); });
  // The idle source outlives this statement, so the callback lives on the heap; the destroy
  // notifier deletes it after its single run.
  auto* ready = new std::function<void()>(std::move(on_ready));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      ready, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_unix_signal_add(SIGINT, on_stop_signal, nullptr);
  g_unix_signal_add(SIGTERM, on_stop_signal, nullptr);
  gtk_main();
  // Threads blocked in wait_for_main check this about every 100 ms and then throw; without it they
  // would wait for work that no loop will run.
  mark_main_loop_ended();
}

std::unique_ptr<ShellBackend> make_gtk_shell(const BackendOptions& options) {
  if (!has_display_variable()) {
    std::cerr << "shell: no display found; running headless" << std::endl;
    return nullptr;
  }
  // Unlike gtk_init, this returns false on failure and does not end the process.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "shell: cannot open the display; running headless" << std::endl;
    return nullptr;
  }
  mark_main_thread();
  return std::make_unique<GtkShell>(options.data_dir, options.cache_dir);
}

}  // namespace orvanta::gtk
