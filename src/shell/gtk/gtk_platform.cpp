/*
 * Carries the program's platform calls to GTK's main thread. Calls that return nothing to the
 * caller are posted, those whose failure matters wait through run_on_main, and dialogs wait for
 * their `done` callback through await_on_main. Revealing a file, opening a URI and ejecting a
 * drive are passed on directly in the calling thread. open_main_window has to come before the mini
 * window, since it supplies that window's address.
 */
#include "shell/gtk/gtk_platform.hpp"

#include <gtk/gtk.h>

#include "lib/app_error.hpp"
#include "shell/drive_eject.hpp"
#include "shell/gtk/app_windows.hpp"
#include "shell/gtk/desktop_actions.hpp"
#include "shell/gtk/file_dialogs.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/window_commands.hpp"

namespace orvanta::gtk {

GtkPlatform::GtkPlatform(std::filesystem::path data_dir, std::filesystem::path cache_dir)
    : data_dir_(std::move(data_dir)), cache_dir_(std::move(cache_dir)) {}

void GtkPlatform::open_main_window(const std::string& launch_url) {
  // Appended with "&", so the launch address must already have a query: "...?a=1" becomes
  // "...?a=1&window=mini".
  mini_url_ = launch_url + "&window=mini";
  WebWindow w = build_main_window(shared_web_context(data_dir_, cache_dir_), launch_url);
  main_window_ = w.window;
  g_signal_connect(main_window_, "delete-event", G_CALLBACK(on_main_delete), this);
  gtk_widget_show_all(main_window_);
}

// Closing the main window hides it while the tray can bring it back; without a
// tray on screen (no status-notifier host) nothing could, so the program ends.
int GtkPlatform::on_main_delete(GtkWidget* window, void*, void* data) {
  auto* self = static_cast<GtkPlatform*>(data);
  // FALSE lets GTK go on and destroy the window; the TRUE below stops that, which is what keeps a
  // hidden window usable.
  if (!shell::on_main_window_close_request("main")) return FALSE;
  if (self->tray_.shown()) {
    gtk_widget_hide(window);
  } else {
    self->quit();
  }
  return TRUE;
}

// "destroy" arrives however the window was closed, so the pointer never outlives the widget and
// toggle_mini_now can read null as "build one".
void GtkPlatform::on_mini_destroy(GtkWidget*, void* data) { static_cast<GtkPlatform*>(data)->mini_window_ = nullptr; }

void GtkPlatform::show_main_window() {
  // The window may be out of sight because on_main_delete hid it or because it was minimised; the
  // calls below undo both.
  post_to_main([this] {
    if (!main_window_) return;
    GtkWindow* w = GTK_WINDOW(main_window_);
    gtk_widget_show(main_window_);
    gtk_window_deiconify(w);
    gtk_window_present(w);
  });
}

void GtkPlatform::toggle_mini_window() {
  // Waits instead of posting, so that an AppError from toggle_mini_now reaches the caller and is
  // not just printed.
  run_on_main<void>([this] { toggle_mini_now(); });
}

void GtkPlatform::toggle_mini_now() {
  // gtk_window_close only queues the close, so mini_window_ stays set until the "destroy" signal
  // clears it.
  if (mini_window_) {
    GtkWindow* w = GTK_WINDOW(mini_window_);
    if (gtk_widget_get_visible(mini_window_)) {
      gtk_window_close(w);  // the mini window is destroyed; the next toggle builds it anew
    } else {
      gtk_widget_show(mini_window_);
      gtk_window_present(w);
    }
    return;
  }
  // The address is empty until open_main_window has run.
  if (mini_url_.empty()) throw AppError::msg("Couldn't open the mini player: the main window is not open");
  try {
    WebWindow w = build_mini_window(shared_web_context(data_dir_, cache_dir_), mini_url_);
    mini_window_ = w.window;
    g_signal_connect(mini_window_, "destroy", G_CALLBACK(on_mini_destroy), this);
    gtk_widget_show_all(mini_window_);
    gtk_window_present(GTK_WINDOW(mini_window_));
  } catch (const std::exception& e) {
    throw AppError::msg(std::string("Couldn't open the mini player: ") + e.what());
  }
}

void GtkPlatform::build_tray(std::function<void(const std::string& item_id)> on_item) {
  // Waiting here lets the caller see a failure to write the tray icon.
  run_on_main<void>(
      [this, on_item = std::move(on_item)] { tray_.build(cache_dir_ / "tray", on_item, [this] { quit(); }); });
}

void GtkPlatform::set_tray_state(const std::string& now_label, const std::string& toggle_label,
                                 const std::string& tooltip) {
  // The strings are captured by value because the caller may have returned before the main loop
  // runs this.
  post_to_main([this, now_label, toggle_label, tooltip] { tray_.set_state(now_label, toggle_label, tooltip); });
}

// The window the dialog belongs to: the mini player while it has the focus, else the main window.
GtkWindow* GtkPlatform::dialog_parent() const {
  if (mini_window_ && gtk_window_is_active(GTK_WINDOW(mini_window_))) return GTK_WINDOW(mini_window_);
  if (main_window_ && gtk_widget_get_visible(main_window_)) return GTK_WINDOW(main_window_);
  // With the main window hidden in the tray the dialog opens without a parent.
  return nullptr;
}

Json GtkPlatform::dialog_open(const Json& options) {
  // The parent is chosen on the main thread, when the dialog opens. `options` is copied because a
  // waiting worker can give up when the loop ends, while the queued work still exists.
  return await_on_main<Json>([this, options](DialogDone done) { show_open_dialog(dialog_parent(), options, done); });
}

Json GtkPlatform::dialog_save(const Json& options) {
  return await_on_main<Json>([this, options](DialogDone done) { show_save_dialog(dialog_parent(), options, done); });
}

Json GtkPlatform::dialog_message(const Json& options) {
  return await_on_main<Json>([this, options](DialogDone done) { show_message_dialog(dialog_parent(), options, done); });
}

void GtkPlatform::reveal_in_file_manager(const std::string& path) { gtk::reveal_in_file_manager(path); }

void GtkPlatform::open_uri(const std::string& uri) { open_default_handler(uri); }

std::optional<std::string> GtkPlatform::eject_drive(const std::string& mount_point) {
  return shell::eject_with_udisks(mount_point);
}

void GtkPlatform::copy_files_to_clipboard(const std::vector<std::string>& paths) {
  run_on_main<void>([paths] { put_files_on_clipboard(paths); });
}

void GtkPlatform::quit() {
  post_to_main([] { gtk_main_quit(); });
}

}  // namespace orvanta::gtk
