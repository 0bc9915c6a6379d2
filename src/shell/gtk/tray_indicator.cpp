/*
 * Builds the tray menu and its status-notifier indicator, and later changes the texts. build has
 * to succeed first: until then shown answers false and set_state does nothing. The menu signals
 * point straight at the handlers stored in the TrayIndicator, so that object must stay at its
 * address while the menu can be used.
 */
#include "shell/gtk/tray_indicator.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "shell/gtk/tray_icon.hpp"

namespace orvanta::gtk {

namespace {

// `handler` points at the TrayIndicator's own on_item_ and is not owned; the binding itself is
// freed with its signal connection.
struct ItemBinding {
  TrayIndicator::ItemHandler* handler;
  std::string id;
};

// Passes on the id given to add_item, so choosing "Next" calls the handler with "next".
void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* b = static_cast<ItemBinding*>(data);
  try {
    (*b->handler)(b->id);
  } catch (...) {
    // menu actions drop their failures
  }
}

void free_binding(gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); }

GtkWidget* add_item(GtkWidget* menu, const char* text, const char* id, bool enabled,
                    TrayIndicator::ItemHandler* handler) {
  GtkWidget* item = gtk_menu_item_new_with_label(text);
  gtk_widget_set_sensitive(item, enabled);
  g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemBinding{handler, id}, free_binding,
                        GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

void on_quit_activate(GtkMenuItem*, gpointer data) {
  // An exception must not leave through GTK's C signal code.
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (...) {
  }
}

}  // namespace

void TrayIndicator::build(const std::filesystem::path& icon_folder, ItemHandler on_item,
                          std::function<void()> on_quit) {
  if (indicator_) return;
  // Comes before any member is changed, so a build that throws here can be tried again.
  write_tray_icon(icon_folder);
  // Stored before the menu is made, because the items take the addresses of these members.
  on_item_ = std::move(on_item);
  on_quit_ = std::move(on_quit);

  GtkWidget* menu = gtk_menu_new();
  // Insensitive, so it only displays text; its pointer is kept for set_state to relabel, as is the
  // toggle item's.
  now_item_ = add_item(menu, "Nothing playing", "now", false, &on_item_);
  add_separator(menu);
  toggle_item_ = add_item(menu, "Play", "toggle", true, &on_item_);
  add_item(menu, "Next", "next", true, &on_item_);
  add_item(menu, "Previous", "prev", true, &on_item_);
  add_separator(menu);
  add_item(menu, "Show Orvanta", "show", true, &on_item_);
  add_item(menu, "Mini Player", "mini", true, &on_item_);
  add_separator(menu);
  GtkWidget* quit = gtk_menu_item_new_with_label("Quit Orvanta");
  g_signal_connect(quit, "activate", G_CALLBACK(on_quit_activate), &on_quit_);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), quit);
  // Menu items start hidden in GTK 3, so they are shown before the indicator gets the menu.
  gtk_widget_show_all(menu);

  // The icon is given by name without ".png" and looked up in `icon_folder`, where write_tray_icon
  // has just put it.
  AppIndicator* indicator = app_indicator_new_with_path("orvanta", kTrayIconName,
                                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_folder.c_str());
  app_indicator_set_title(indicator, "Orvanta");
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  // Set last, so a non-null indicator_ means that the labelled items exist too.
  indicator_ = indicator;
}

// Decides whether closing the main window hides it or quits. An indicator without a "connected"
// property cannot tell whether a host is there and counts as shown; otherwise the property
// decides.
bool TrayIndicator::shown() const {
  if (!indicator_) return false;
  GObject* object = G_OBJECT(indicator_);
  if (!g_object_class_find_property(G_OBJECT_GET_CLASS(object), "connected")) return true;
  gboolean connected = FALSE;
  g_object_get(object, "connected", &connected, nullptr);
  return connected;
}

void TrayIndicator::set_state(const std::string& now_label, const std::string& toggle_label,
                              const std::string& tooltip) {
  if (!indicator_) return;
  gtk_menu_item_set_label(GTK_MENU_ITEM(now_item_), now_label.c_str());
  gtk_menu_item_set_label(GTK_MENU_ITEM(toggle_item_), toggle_label.c_str());
  // The tooltip is shown as the indicator's title and replaces the "Orvanta" set by build.
  app_indicator_set_title(static_cast<AppIndicator*>(indicator_), tooltip.c_str());
}

}  // namespace orvanta::gtk
