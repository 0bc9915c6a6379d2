#pragma once
// Everything that touches the desktop goes through this interface: windows, tray,
// dialogs, the file manager, the clipboard, removable drives. The GTK backend
// implements it for the desktop, the headless backend for tests and browsers.
// Methods may be called from any thread; a backend hands GTK work to the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.hpp"

namespace orvanta {

class Platform {
 public:
  virtual ~Platform() = default;

  // Windows. toggle_mini_window throws AppError (Msg "Couldn't open the mini player: {}" or Shell).
  virtual void show_main_window() = 0;
  virtual void toggle_mini_window() = 0;

  // Tray: build once on the main thread; a failure throws AppError with the reason.
  // The handler receives the id of the chosen item ("toggle", "next", "prev", "show", "mini").
  virtual void build_tray(std::function<void(const std::string& item_id)> on_item) = 0;
  // Texts of the `now` and `toggle` items and the tooltip (title); ignored without a tray.
  virtual void set_tray_state(const std::string& now_label, const std::string& toggle_label,
                              const std::string& tooltip) = 0;

  // Dialogs of the page (plugin:dialog|open, save, message). The result is what the
  // page receives: a path, an array of paths, or null when cancelled.
  virtual Json dialog_open(const Json& options) = 0;
  virtual Json dialog_save(const Json& options) = 0;
  virtual Json dialog_message(const Json& options) = 0;

  // Shows a file or folder selected in the file manager; throws AppError(Io) when nothing could be started.
  virtual void reveal_in_file_manager(const std::string& path) = 0;
  // Opens a folder, a web address or a mailto link with the desktop's default handler.
  virtual void open_uri(const std::string& uri) = 0;
  // Puts files on the clipboard as file URLs.
  virtual void copy_files_to_clipboard(const std::vector<std::string>& paths) = 0;
  // Unmounts the drive mounted at `mount_point` and powers it off: nullopt when
  // done, else the tool's reason (may be empty). Throws AppError(Io) when the
  // tool cannot be started.
  virtual std::optional<std::string> eject_drive(const std::string& mount_point) = 0;

  // Ends the program (tray Quit).
  virtual void quit() = 0;
};

}  // namespace orvanta
