/*
 * Lets a page without a title bar move its window. An injected script watches for presses and
 * posts a message; the native handler then checks the real pointer and hands the move to the
 * window manager.
 */
#include "shell/gtk/window_drag.hpp"

#include <webkit2/webkit2.h>

namespace orvanta::gtk {

namespace {

// The same name is spelled out in the script and in the signal detail below, so all three must
// change together.
constexpr const char* kChannel = "orvantaWindowDrag";

constexpr const char* kPressScript = R"JS(
document.addEventListener('mousedown', function (e) {
  if (e.button !== 0 || e.detail > 1) return;
  var t = e.target;
  if (!t || !t.hasAttribute) return;
  if (!t.hasAttribute('data-drag-region') && !t.hasAttribute('drag_region')) return;
  window.webkit.messageHandlers.orvantaWindowDrag.postMessage(null);
}, true);
)JS";

void on_drag_press(WebKitUserContentManager*, gpointer, gpointer data) {
  GtkWidget* window = GTK_WIDGET(data);
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return;
  // The message carries no data, so position and button state are read from the pointer now, in
  // root coordinates as the move call expects.
  gint x = 0, y = 0;
  GdkModifierType mask{};
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gdk_device_get_state(pointer, gtk_widget_get_window(window), nullptr, &mask);
  if (!(mask & GDK_BUTTON1_MASK)) return;  // released before the message arrived
  gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
}

}  // namespace

void move_window_by_drag_areas(GtkWidget* window, GtkWidget* web_view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(web_view));
  // Registration fails when the name is already taken on this content manager, so a repeated call
  // adds no second handler or script.
  if (!webkit_user_content_manager_register_script_message_handler(content, kChannel)) return;
  // Tied to the window's lifetime: the handler is disconnected once the window is gone.
  g_signal_connect_object(content, "script-message-received::orvantaWindowDrag", G_CALLBACK(on_drag_press), window,
                          GConnectFlags(0));
  WebKitUserScript* script = webkit_user_script_new(kPressScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace orvanta::gtk
