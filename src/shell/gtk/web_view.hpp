#pragma once
// The web views of the windows. They share one web context whose website data
// (local storage, cookies, caches) lives in the data folder, so the page's
// preferences, queue and equalizer survive restarts; media may play without a gesture.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace orvanta::gtk {

// The shared context: website data in `data_dir`/webview, caches in `cache_dir`/webview.
// Made on first use; main thread only.
WebKitWebContext* shared_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir);

// A web view in `context` that paints `background` until its page paints; it
// loads nothing until load_page is called (after the view is fully set up).
GtkWidget* new_web_view(WebKitWebContext* context, const GdkRGBA& background);
void load_page(GtkWidget* web_view, const std::string& url);

// Runs a script in the view's page; its result and failures are ignored.
void run_page_script(GtkWidget* web_view, const std::string& script);

}  // namespace orvanta::gtk
