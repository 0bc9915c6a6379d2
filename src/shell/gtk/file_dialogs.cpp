/*
 * Shows native file choosers and message boxes described by JSON options, and answers through a
 * callback instead of a return value. Each show function builds its dialog, stores the callback in
 * a small heap record, connects the response signal and returns at once. The main loop later runs
 * the response handler, which turns the outcome into JSON, releases the dialog and the record, and
 * calls the callback last. A cancelled dialog answers null. Options that are absent or of the
 * wrong type fall back to defaults rather than failing.
 */
#include "shell/gtk/file_dialogs.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "lib/text.hpp"

namespace fs = std::filesystem;

namespace orvanta::gtk {

namespace {

// A value of another type counts as absent, so callers can chain value_or for their default.
std::optional<std::string> text_option(const Json& options, const char* key) {
  if (options.is_object() && options.contains(key) && options[key].is_string()) return options[key].get<std::string>();
  return std::nullopt;
}

// Only a JSON true counts; 1 or "true" gives false.
bool flag_option(const Json& options, const char* key) {
  return options.is_object() && options.contains(key) && options[key].is_boolean() && options[key].get<bool>();
}

// "mp3" matches *.mp3 and *.MP3 and every other mix of cases.
std::string any_case_pattern(const std::string& extension) {
  // "mp3" becomes "*.[mM][pP]3": a letter turns into a pair in brackets, while a digit stays as it
  // is.
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    // Only ASCII letters are paired; the bytes of a multi-byte UTF-8 character pass through
    // unchanged.
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(g_ascii_tolower(c));
      pattern += static_cast<char>(g_ascii_toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // In brackets a wildcard character stands for itself instead of widening the pattern.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const Json& options) {
  if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array()) return;
  for (const Json& f : options["filters"]) {
    // Malformed entries are skipped one by one, so the remaining filters still appear.
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    if (auto name = text_option(f, "name")) gtk_file_filter_set_name(filter, name->c_str());
    if (f.contains("extensions") && f["extensions"].is_array()) {
      for (const Json& e : f["extensions"]) {
        if (!e.is_string()) continue;
        std::string ext = e.get<std::string>();
        // "*" means every file and needs the bare pattern; any_case_pattern would give "*.[*]",
        // which matches only names ending in a literal ".*".
        if (ext == "*" || ext.empty())
          gtk_file_filter_add_pattern(filter, "*");
        else
          gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// The error_code overload makes an unreadable or missing path count as "not a folder" instead of
// throwing.
bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Points the chooser at defaultPath: a folder opens there; a file is preselected
// (open) or proposed as the name in its folder (save).
void apply_default_path(GtkFileChooser* chooser, const Json& options, bool save) {
  auto text = text_option(options, "defaultPath");
  if (!text || text->empty()) return;
  fs::path p(*text);
  // For a save this sets only the folder and proposes no name.
  if (is_dir(p)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  fs::path folder = p.parent_path();
  // A bare name such as "mix.m3u" has an empty parent, so the chooser keeps its own starting
  // folder.
  if (!folder.empty() && is_dir(folder)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (save) {
    // "/music/mix.m3u" opens /music with "mix.m3u" filled in; the file need not exist yet.
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  } else {
    std::error_code ec;
    // A missing file is not selected, but the folder set above still applies.
    if (fs::exists(p, ec)) gtk_file_chooser_set_filename(chooser, p.c_str());
  }
}

// Carries one chooser from show_chooser to its response handler, which deletes it. `native` is the
// reference that keeps the dialog alive meanwhile.
struct ChooserRun {
  GtkFileChooserNative* native;
  bool multiple;
  DialogDone done;
};

// File names on Linux can be arbitrary bytes, while JSON text must be UTF-8.
Json path_json(const char* filename) { return Json(text::valid_utf8(filename)); }

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<ChooserRun*>(data);
  // Stays null unless the user accepts and the chooser yields a name.
  Json answer = nullptr;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (response == GTK_RESPONSE_ACCEPT) {
    if (run->multiple) {
      // With multiple selection the answer is an array even for a single file.
      answer = Json::array();
      // The list and its strings belong to the caller, so each name is freed in the loop and the
      // list after it.
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) {
        answer.push_back(path_json(static_cast<const char*>(n->data)));
        g_free(n->data);
      }
      g_slist_free(names);
    } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      answer = path_json(name);
      g_free(name);
    }
  }
  // The callback is moved out and called last, when the dialog and the record are gone, so it may
  // open another dialog.
  DialogDone done = std::move(run->done);
  g_object_unref(run->native);
  delete run;
  done(std::move(answer));
}

void show_chooser(GtkWindow* parent, GtkFileChooserAction action, const char* default_title, const char* accept,
                  const Json& options, bool save, DialogDone done) {
  std::string title = text_option(options, "title").value_or(default_title);
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title.c_str(), parent, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  // A save has one target, so "multiple" is ignored there.
  bool multiple = !save && flag_option(options, "multiple");
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Answers are read back as local file names, which a remote location might not have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Name patterns have no use when a folder is being picked.
  if (action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) add_filters(chooser, options);
  apply_default_path(chooser, options, save);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);

  auto* run = new ChooserRun{native, multiple, std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), run);
  // Returns without waiting; `options` is no longer needed, since what the handler uses is in
  // `run`.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

struct MessageRun {
  DialogDone done;
};

// Closing the window without pressing the button also arrives here, with another response code,
// and answers null.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<MessageRun*>(data);
  DialogDone done = std::move(run->done);
  delete run;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  done(response == GTK_RESPONSE_OK ? Json(true) : Json(nullptr));
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const Json& options, DialogDone done) {
  bool folders = flag_option(options, "directory");
  show_chooser(parent, folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
               folders ? "Select Folder" : "Open", folders ? "_Select" : "_Open", options, false, std::move(done));
}

// The save flag also turns on the overwrite question and the proposed file name.
void show_save_dialog(GtkWindow* parent, const Json& options, DialogDone done) {
  show_chooser(parent, GTK_FILE_CHOOSER_ACTION_SAVE, "Save", "_Save", options, true, std::move(done));
}

void show_message_dialog(GtkWindow* parent, const Json& args, DialogDone done) {
  // Takes the settings either nested under "options" or directly in `args`.
  const Json& o = args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : args;
  std::string kind = text_option(o, "kind").value_or("info");
  // An unknown kind is shown as information.
  GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                            : GTK_MESSAGE_INFO;
  std::string message = text_option(o, "message").value_or("");
  // The text is passed through "%s" so that a percent sign in it is not read as a format. No stock
  // buttons, because the one added below has its own label.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", message.c_str());
  std::string title = text_option(o, "title").value_or("Orvanta");
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // "okButtonLabel" wins over "okLabel"; with neither, the button says OK.
  std::string ok = text_option(o, "okButtonLabel").value_or(text_option(o, "okLabel").value_or("OK"));
  gtk_dialog_add_button(GTK_DIALOG(dialog), ok.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new MessageRun{std::move(done)});
  gtk_widget_show(dialog);
}

}  // namespace orvanta::gtk
