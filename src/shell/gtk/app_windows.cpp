#include "shell/gtk/app_windows.hpp"

#include <algorithm>

#include "lib/about.hpp"
#include "shell/gtk/file_drop.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/gtk/window_drag.hpp"
#include "shell/window_fit.hpp"

namespace orvanta::gtk {

namespace {

constexpr GdkRGBA kInk{0x15 / 255.0, 0x11 / 255.0, 0x0e / 255.0, 1.0};
constexpr GdkRGBA kMiniBackground{0x1c / 255.0, 0x17 / 255.0, 0x13 / 255.0, 1.0};
constexpr shell::WindowSize kMainSize{1280, 820};
constexpr shell::WindowSize kMainMinimum{960, 620};
// The states in which the window manager, not the window, decides the size.
constexpr int kNotRestored = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;

// The windows' own backgrounds, behind the web views, and the dark look for what
// GTK draws over the page: the program prefers the theme's dark variant, and the
// list a select of the page drops down (a GTK tree view in a popup window) takes the
// page's raised colour with an amber row for the choice.
void install_window_colours() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "window.orvanta-main { background-color: #15110e; }\n"
                                  "window.orvanta-mini { background-color: #1c1713; }\n"
                                  "treeview.view { background-color: #2a221c; color: #f3e9d7; }\n"
                                  "treeview.view:hover { background-color: #3a2f27; }\n"
                                  "treeview.view:selected { background-color: #4a3522; color: #eaa53c; }\n",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

WebWindow web_window(WebKitWebContext* context, const GdkRGBA& background, const char* css_class,
                     const std::string& label) {
  install_window_colours();
  WebWindow w;
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), about::kProductName);
  gtk_style_context_add_class(gtk_widget_get_style_context(w.window), css_class);
  w.web_view = new_web_view(context, background);
  gtk_container_add(GTK_CONTAINER(w.window), w.web_view);
  deliver_file_drops(w.window, w.web_view, label);
  return w;
}

// The work area of the monitor a window is on; before it is shown, the primary monitor's.
GdkRectangle work_area(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* shown = gtk_widget_get_window(widget);
  GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// Shrinks a shown, unmaximised window whose frame (title bar and borders included)
// runs past its monitor's work area, down to no less than its minimum.
gboolean keep_inside_work_area(gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  GdkWindow* shown = gtk_widget_get_window(widget);
  if (shown && gtk_widget_get_mapped(widget)) {
    if ((gdk_window_get_state(shown) & kNotRestored) == 0) {
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
      GdkRectangle frame{};
      gdk_window_get_frame_extents(shown, &frame);
      GdkRectangle area = work_area(widget);
      int frame_w = std::max(0, frame.width - width), frame_h = std::max(0, frame.height - height);
      shell::WindowSize fitted =
          shell::fit_window_size({width, height}, kMainMinimum, {area.width - frame_w, area.height - frame_h});
      if (fitted.width != width || fitted.height != height)
        gtk_window_resize(GTK_WINDOW(widget), fitted.width, fitted.height);
    }
  }
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

// Checked once the window manager has framed the window, and again whenever it is restored.
void check_after_main_loop_turn(GtkWidget* widget) { g_idle_add(keep_inside_work_area, g_object_ref(widget)); }

gboolean on_mapped(GtkWidget* widget, GdkEvent*, gpointer) {
  check_after_main_loop_turn(widget);
  return FALSE;
}

gboolean on_state_changed(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
  if ((event->changed_mask & kNotRestored) != 0 && (event->new_window_state & kNotRestored) == 0)
    check_after_main_loop_turn(widget);
  return FALSE;
}

}  // namespace

WebWindow build_main_window(WebKitWebContext* context, const std::string& url) {
  WebWindow w = web_window(context, kInk, "orvanta-main", "main");
  GdkRectangle area = work_area(w.window);
  shell::WindowSize size = shell::fit_window_size(kMainSize, kMainMinimum, {area.width, area.height});
  gtk_window_set_default_size(GTK_WINDOW(w.window), size.width, size.height);
  g_signal_connect(w.window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(w.window, "window-state-event", G_CALLBACK(on_state_changed), nullptr);
  GdkGeometry hints{};
  hints.min_width = kMainMinimum.width;
  hints.min_height = kMainMinimum.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  load_page(w.web_view, url);
  return w;
}

WebWindow build_mini_window(WebKitWebContext* context, const std::string& url) {
  WebWindow w = web_window(context, kMiniBackground, "orvanta-mini", "mini");
  GtkWindow* window = GTK_WINDOW(w.window);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_widget_set_size_request(w.web_view, 400, 132);
  gtk_window_set_default_size(window, 400, 132);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_stick(window);
  move_window_by_drag_areas(w.window, w.web_view);
  load_page(w.web_view, url);
  return w;
}

}  // namespace orvanta::gtk
