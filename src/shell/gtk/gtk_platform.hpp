#pragma once
// The desktop platform: GTK windows with web views, the tray, the file choosers,
// the file manager, default handlers and the clipboard. Callable from any thread:
// GTK work is handed to the main thread.
#include <filesystem>
#include <string>

#include "lib/platform.hpp"
#include "shell/gtk/tray_indicator.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace orvanta::gtk {

class GtkPlatform : public Platform {
 public:
  GtkPlatform(std::filesystem::path data_dir, std::filesystem::path cache_dir);

  // Creates and shows the main window on the bridge's launch address (main thread).
  void open_main_window(const std::string& launch_url);

  void show_main_window() override;
  void toggle_mini_window() override;
  void build_tray(std::function<void(const std::string& item_id)> on_item) override;
  void set_tray_state(const std::string& now_label, const std::string& toggle_label,
                      const std::string& tooltip) override;
  Json dialog_open(const Json& options) override;
  Json dialog_save(const Json& options) override;
  Json dialog_message(const Json& options) override;
  void reveal_in_file_manager(const std::string& path) override;
  void open_uri(const std::string& uri) override;
  void copy_files_to_clipboard(const std::vector<std::string>& paths) override;
  std::optional<std::string> eject_drive(const std::string& mount_point) override;
  void quit() override;

 private:
  void toggle_mini_now();
  GtkWindow* dialog_parent() const;
  static int on_main_delete(GtkWidget* window, void* event, void* self);
  static void on_mini_destroy(GtkWidget* window, void* self);

  std::filesystem::path data_dir_;
  std::filesystem::path cache_dir_;
  std::string mini_url_;
  GtkWidget* main_window_ = nullptr;
  GtkWidget* mini_window_ = nullptr;
  TrayIndicator tray_;
};

}  // namespace orvanta::gtk
