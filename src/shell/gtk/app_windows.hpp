#pragma once
// The two windows, each a GTK window holding one web view:
// - main: 1280 x 820 or the monitor's work area, whichever is smaller (also when
//   restored), at least 960 x 620, the system's title bar, ink background #15110e;
// - mini: 400 x 132, frameless, fixed size, kept above, on every workspace, background #1c1713.
// Both paint their colour before the page does, so no white flash; GTK's own popups
// (the page's select lists) are dark like the page. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvanta::gtk {

struct WebWindow {
  GtkWidget* window = nullptr;
  GtkWidget* web_view = nullptr;
};

WebWindow build_main_window(WebKitWebContext* context, const std::string& url);
WebWindow build_mini_window(WebKitWebContext* context, const std::string& url);

}  // namespace orvanta::gtk
