#pragma once
// The tray's picture: a small cassette glyph, 54 x 36 pixels RGBA, drawn once and
// written as a PNG file that the status-notifier host can load by name.
#include <filesystem>
#include <string>

namespace orvanta::gtk {

inline constexpr const char* kTrayIconName = "orvanta-tray";

// Writes <folder>/orvanta-tray.png (creating the folder); throws AppError when it cannot.
void write_tray_icon(const std::filesystem::path& folder);

}  // namespace orvanta::gtk
