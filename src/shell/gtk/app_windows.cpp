#include "shell/gtk/app_windows.hpp"

#include "lib/about.hpp"
#include "shell/gtk/file_drop.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/gtk/window_drag.hpp"

namespace orvanta::gtk {

namespace {

constexpr GdkRGBA kInk{0x15 / 255.0, 0x11 / 255.0, 0x0e / 255.0, 1.0};
constexpr GdkRGBA kMiniBackground{0x1c / 255.0, 0x17 / 255.0, 0x13 / 255.0, 1.0};

// The windows' own backgrounds, behind the web views.
void install_window_colours() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "window.orvanta-main { background-color: #15110e; }\n"
                                  "window.orvanta-mini { background-color: #1c1713; }\n",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

WebWindow web_window(WebKitWebContext* context, const GdkRGBA& background,
                     const char* css_class, const std::string& label) {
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

}  // namespace

WebWindow build_main_window(WebKitWebContext* context, const std::string& url) {
  WebWindow w = web_window(context, kInk, "orvanta-main", "main");
  gtk_window_set_default_size(GTK_WINDOW(w.window), 1280, 820);
  GdkGeometry hints{};
  hints.min_width = 960;
  hints.min_height = 620;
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
