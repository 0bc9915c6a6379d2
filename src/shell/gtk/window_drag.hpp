#pragma once
// Moving a frameless window by dragging its page: a press of the primary button
// on an element marked as a window-drag area (the attribute data-drag-region or
// drag_region on the pressed element itself, so buttons inside
// stay buttons) asks the window manager to move the window with the pointer.
// The page reports the press through a script message; no page code is needed.
#include <gtk/gtk.h>

namespace orvanta::gtk {

void move_window_by_drag_areas(GtkWidget* window, GtkWidget* web_view);

}  // namespace orvanta::gtk
