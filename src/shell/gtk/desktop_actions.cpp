/*
 * Turns local paths into file URIs and hands them to the desktop over D-Bus, through GIO's default
 * handlers or on the GTK clipboard. Revealing a file tries the file manager's D-Bus call first and
 * falls back to the default handler for the parent folder. Clipboard data is prepared up front but
 * delivered later, when another program pastes, so it lives on the heap until GTK reports it is no
 * longer needed.
 */
#include "shell/gtk/desktop_actions.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "lib/app_error.hpp"

namespace orvanta::gtk {

namespace {

// A file manager that is started by the call itself may take a while to answer.
constexpr int kShowItemsTimeoutMs = 5000;

std::string file_uri(const std::string& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    // Copied before g_clear_error frees the message.
    std::string text = error ? error->message : "not an absolute path";
    g_clear_error(&error);
    throw AppError::io_text(text);
  }
  std::string out = uri;
  g_free(uri);
  return out;
}

// Blocks until the reply or the timeout. A failure here is not reported, only returned as false,
// so the caller can fall back.
bool show_items(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  // g_variant_new consumes the builder and the call takes the floating tuple, so neither is
  // released here.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, &error);
  // Drops only this function's reference; the session connection is shared within the process.
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

struct ClipboardOffer {
  std::string uri_list;      // text/uri-list: one URI per line, CRLF-terminated
  std::string gnome_copied;  // "copy" then one URI per line
};

// These numbers go into the target table and come back as `info` in offer_data, which picks the
// text by them.
enum Target : guint { kGnomeCopied = 0, kUriList = 1 };

// Runs at each paste request, so it must leave the offer intact. The 8 is the unit size in bits;
// GTK copies the bytes.
void offer_data(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  auto* offer = static_cast<ClipboardOffer*>(data);
  const std::string& text = info == kGnomeCopied ? offer->gnome_copied : offer->uri_list;
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}

// GTK calls this when the clipboard contents are replaced or cleared.
void drop_offer(GtkClipboard*, gpointer data) { delete static_cast<ClipboardOffer*>(data); }

}  // namespace

void reveal_in_file_manager(const std::string& path) {
  std::string uri = file_uri(path);
  if (show_items(uri)) return;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  open_default_handler(file_uri(parent.empty() ? path : parent.string()));
}

void open_default_handler(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open " + uri;
    g_clear_error(&error);
    throw AppError::io_text(text);
  }
}

void put_files_on_clipboard(const std::vector<std::string>& paths) {
  // Each URI adds its own leading newline, so two files give "copy", URI, URI on three lines with
  // no newline at the end.
  auto* offer = new ClipboardOffer{"", "copy"};
  try {
    for (const std::string& p : paths) {
      std::string uri = file_uri(p);
      offer->uri_list += uri + "\r\n";
      offer->gnome_copied += "\n" + uri;
    }
  } catch (...) {
    // One path that cannot be converted abandons the whole offer before the clipboard is touched,
    // leaving its earlier contents in place.
    delete offer;
    throw;
  }
  static const GtkTargetEntry targets[] = {
      {const_cast<gchar*>("x-special/gnome-copied-files"), 0, kGnomeCopied},
      {const_cast<gchar*>("text/uri-list"), 0, kUriList},
  };
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // From success on, drop_offer owns the deletion. On failure GTK ignores the callbacks, so the
  // offer is deleted here.
  if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), offer_data, drop_offer, offer)) {
    delete offer;
    throw AppError::shell("The clipboard could not be set");
  }
  // A clipboard manager may keep the files after the program ends.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

}  // namespace orvanta::gtk
