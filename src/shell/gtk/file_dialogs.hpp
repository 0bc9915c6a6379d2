#pragma once
// The page's open, save and message dialogs: GtkFileChooserNative (the desktop's
// own chooser through the portal where there is one) and a GTK message dialog.
// Main thread only; `done` is called once, on the main thread, with the page's
// answer: a path, an array of paths (open with `multiple`), true for an
// acknowledged message, or null when the dialog was cancelled.
#include <gtk/gtk.h>

#include <functional>

#include "lib/json.hpp"

namespace orvanta::gtk {

using DialogDone = std::function<void(Json)>;

// Options: title, defaultPath, directory, multiple, filters [{name, extensions}].
void show_open_dialog(GtkWindow* parent, const Json& options, DialogDone done);
// Options: title, defaultPath, filters.
void show_save_dialog(GtkWindow* parent, const Json& options, DialogDone done);
// Arguments: message, title, kind ("info", "warning", "error"), okButtonLabel.
void show_message_dialog(GtkWindow* parent, const Json& args, DialogDone done);

}  // namespace orvanta::gtk
