/*
 * Turns GTK drag-and-drop signals on a window into page events by running a script in the web
 * view. deliver_file_drops makes one DropState for the window and gives it to four signal handlers
 * on the main loop. Motion sends an enter, then throttled overs. A leave waits in an idle callback
 * so that a drop or a returning drag can cancel it. The drop handler records the position, and the
 * data handler then sends the paths with it.
 */
#include "shell/gtk/file_drop.hpp"

#include <string>
#include <vector>

#include "lib/json.hpp"
#include "lib/text.hpp"
#include "shell/gtk/web_view.hpp"

namespace orvanta::gtk {

namespace {

// In microseconds, the unit of g_get_monotonic_time: 100000 is 100 ms, so at most ten drag-over
// events a second.
constexpr gint64 kOverIntervalUs = 100000;

// Shared by the four handlers and owned by the "drag-motion" connection, whose free_state deletes
// it.
struct DropState {
  GtkWidget* web_view = nullptr;
  std::string label;
  bool inside = false;      // a drag is over the window
  gint64 last_over_us = 0;  // when the last drag-over went out
  guint pending_leave = 0;  // GTK reports a leave just before every drop: sent from idle unless a drop follows
  // Last position seen by on_motion or on_drop; on_data ignores its own coordinates and sends this
  // one.
  Json position = Json::object();
};

// ASCII-only JSON is also a valid JavaScript literal (no raw U+2028 or U+2029).
std::string js_literal(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

// A page script that posts one event to the windows labelled `label`.
std::string emit_to_script(const std::string& label, const std::string& event, const Json& payload) {
  Json target = Json::object();
  target["kind"] = "AnyLabel";
  target["label"] = label;
  Json body = Json::object();
  body["target"] = target;
  body["event"] = event;
  body["payload"] = payload;
  // The body enters the script as an object literal and JSON.stringify turns it back into text in
  // the page. The label goes through js_literal too, so a quote in it cannot end the string early.
  return "fetch('/invoke/plugin%3Aevent%7Cemit_to',{method:'POST',credentials:'same-origin',"
         "headers:{'Content-Type':'application/json','X-Orvanta-Window':" +
         js_literal(Json(label)) + "},body:JSON.stringify(" + js_literal(body) + ")}).catch(function(){});";
}

void send(DropState* s, const char* event, const Json& payload) {
  run_page_script(s->web_view, emit_to_script(s->label, event, payload));
}

Json position_of(gint x, gint y) {
  Json p = Json::object();
  p["x"] = x;
  p["y"] = y;
  return p;
}

gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* s = static_cast<DropState*>(data);
  s->position = position_of(x, y);
  if (s->pending_leave) {  // left and came back before the leave went out
    g_source_remove(s->pending_leave);
    s->pending_leave = 0;
  }
  gint64 now = g_get_monotonic_time();
  // After an enter at 0 ms, motions at 40 and 90 ms only update the position; one at 100 ms sends
  // an over and restarts the interval. When a leave was just cancelled, `inside` is still true, so
  // the page gets no second enter.
  if (!s->inside) {
    s->inside = true;
    s->last_over_us = now;
    Json payload = Json::object();
    payload["paths"] = Json::array();
    payload["position"] = s->position;
    send(s, "orvanta://drop-enter", payload);
  } else if (now - s->last_over_us >= kOverIntervalUs) {
    s->last_over_us = now;
    Json payload = Json::object();
    payload["position"] = s->position;
    send(s, "orvanta://drop-over", payload);
  }
  return FALSE;  // GTK's default motion handling answers the drag source
}

gboolean send_leave(gpointer data) {
  auto* s = static_cast<DropState*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten here; a stale one would be
  // passed to g_source_remove later.
  s->pending_leave = 0;
  s->inside = false;
  send(s, "orvanta://drop-leave", nullptr);
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* s = static_cast<DropState*>(data);
  if (!s->pending_leave) s->pending_leave = g_idle_add(send_leave, s);
}

gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* s = static_cast<DropState*>(data);
  // Without this the page would be told that the drag left, although the files were dropped.
  if (s->pending_leave) {
    g_source_remove(s->pending_leave);
    s->pending_leave = 0;
  }
  s->position = position_of(x, y);
  return FALSE;  // GTK asks for the data and finishes the drop
}

void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* s = static_cast<DropState*>(data);
  // A drop ends the drag without a leave event, so the flag is reset here; otherwise the next drag
  // would start without its enter.
  s->inside = false;
  Json paths = Json::array();
  // Null when the data holds no URI list; the event then still goes out, with an empty `paths`.
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u; ++u) {
      if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
        paths.push_back(text::valid_utf8(file));
        g_free(file);
      }
    }
    g_strfreev(uris);
  }
  Json payload = Json::object();
  payload["paths"] = std::move(paths);
  payload["position"] = s->position;
  send(s, "orvanta://drop", payload);
}

void free_state(gpointer data, GClosure*) {
  auto* s = static_cast<DropState*>(data);
  // The queued idle callback holds this raw pointer, so it must go before the state does.
  if (s->pending_leave) g_source_remove(s->pending_leave);
  delete s;
}

}  // namespace

void deliver_file_drops(GtkWidget* window, GtkWidget* web_view, const std::string& label) {
  auto* state = new DropState{web_view, label};
  gtk_drag_dest_unset(web_view);
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP), targets, 1,
                    static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK | GDK_ACTION_MOVE));
  // Only this connection carries free_state; the other three borrow the same pointer, and a second
  // destroy notifier would delete it twice.
  g_signal_connect_data(window, "drag-motion", G_CALLBACK(on_motion), state, free_state, GConnectFlags(0));
  g_signal_connect(window, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(window, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace orvanta::gtk
