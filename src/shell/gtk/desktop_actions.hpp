#pragma once
// What the program asks of the desktop besides windows: showing a file in the
// file manager, opening folders and links with their default handlers, and
// putting files on the clipboard. Each throws AppError with the system's text
// when nothing could be done.
#include <string>
#include <vector>

namespace orvanta::gtk {

// org.freedesktop.FileManager1.ShowItems on the session bus; when no file
// manager answers, the parent folder is opened instead. Any thread.
void reveal_in_file_manager(const std::string& path);

// g_app_info_launch_default_for_uri; does not wait for the handler. Any thread.
void open_default_handler(const std::string& uri);

// Offers the files as text/uri-list and x-special/gnome-copied-files ("copy").
// Main thread only.
void put_files_on_clipboard(const std::vector<std::string>& paths);

}  // namespace orvanta::gtk
