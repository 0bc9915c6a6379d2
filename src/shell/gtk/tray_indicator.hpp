#pragma once
// The tray: an Ayatana AppIndicator with the menu
//   now-playing line (disabled) | Play/Pause, Next, Previous | Show Orvanta, Mini Player | Quit Orvanta.
// Status-notifier hosts have no tooltip for indicators; the indicator's title
// carries the tooltip text. Without a host the indicator simply does not show.
// Main thread only.
#include <filesystem>
#include <functional>
#include <string>

namespace orvanta::gtk {

class TrayIndicator {
 public:
  using ItemHandler = std::function<void(const std::string& item_id)>;

  // Builds the indicator once; its picture is written into `icon_folder`.
  // Throws AppError when the picture cannot be written.
  void build(const std::filesystem::path& icon_folder, ItemHandler on_item, std::function<void()> on_quit);
  bool built() const { return indicator_ != nullptr; }
  // Whether a status-notifier host shows the indicator.
  bool shown() const;
  void set_state(const std::string& now_label, const std::string& toggle_label, const std::string& tooltip);

 private:
  void* indicator_ = nullptr;  // AppIndicator*
  void* now_item_ = nullptr;   // GtkMenuItem*
  void* toggle_item_ = nullptr;
  ItemHandler on_item_;
  std::function<void()> on_quit_;
};

}  // namespace orvanta::gtk
