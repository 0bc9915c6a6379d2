/*
 * Sets up WebKitGTK for the app's pages: one process-wide context holds the storage, and the views
 * are built inside it. A caller gets the context first, makes a view with it, then loads a page
 * and can send scripts to that view.
 */
#include "shell/gtk/web_view.hpp"

namespace orvanta::gtk {

WebKitWebContext* shared_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir) {
  static WebKitWebContext* context = nullptr;
  // Later calls get this first context back, so the folders passed to them have no effect.
  if (context) return context;
  std::string data = (data_dir / "webview").string();
  std::string cache = (cache_dir / "webview").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so the local one is dropped here.
  g_object_unref(manager);
  return context;
}

GtkWidget* new_web_view(WebKitWebContext* context, const GdkRGBA& background) {
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // Website policies can only be given while the view is constructed, hence g_object_new with both
  // properties.
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies, nullptr));
  g_object_unref(policies);

  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);

  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);
  return view;
}

void load_page(GtkWidget* web_view, const std::string& url) {
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), url.c_str());
}

void run_page_script(GtkWidget* web_view, const std::string& script) {
  // The length is passed explicitly, and with no callback nothing waits for the script.
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(web_view), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace orvanta::gtk
