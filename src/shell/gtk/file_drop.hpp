#pragma once
// Files and folders dragged onto a window reach that window's page as events:
//   orvanta://drop-enter  {"paths": [], "position": {"x", "y"}}   (the paths are known only at the drop)
//   orvanta://drop-over   {"position": {"x", "y"}}                (at most every 100 ms)
//   orvanta://drop   {"paths": [absolute paths], "position": {"x", "y"}}
//   orvanta://drop-leave  null
// The window takes the drop instead of the web view (WebKit's own HTML drop is
// switched off: the page moves songs with pointer events, and an HTML drop
// would give it file contents without their paths). The event is sent through
// the page's own bridge connection: a script in the page posts it to
// plugin:event|emit_to for this window's label, so it arrives on the page's
// event socket like every other event.
#include <gtk/gtk.h>

#include <string>

namespace orvanta::gtk {

void deliver_file_drops(GtkWidget* window, GtkWidget* web_view, const std::string& label);

}  // namespace orvanta::gtk
