// GTK file and message dialogs. GtkFileChooserNative uses the desktop portal when GTK_USE_PORTAL=1
// and a GTK dialog otherwise; both run a nested main loop, so the event loop keeps serving.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/dialogs.h"
#include "platform/display.h"

namespace corvanta::platform {
namespace {

// Keeps the dialog above the browser window, which GTK does not own: a foreign GdkWindow for its
// X11 id becomes the transient parent once the dialog is mapped.
struct ParentLink {
  // 0 means no parent, and on_map then leaves the dialog alone.
  std::uint64_t xid = 0;
};

// Handler for the "map" signal, the point at which the dialog has a GdkWindow to attach. data
// points to a ParentLink on the stack of the function running the dialog, so that function must
// not return before the dialog is gone.
void on_map(GtkWidget* w, gpointer data) {
#ifdef GDK_WINDOWING_X11
  auto* link = static_cast<ParentLink*>(data);
  GdkDisplay* display = gdk_display_get_default();
  // The id means something only on an X11 display; under Wayland the dialog stays without a
  // parent.
  if (!link->xid || !GDK_IS_X11_DISPLAY(display)) return;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, Window(link->xid));
  GdkWindow* own = gtk_widget_get_window(w);
  // The foreign window can be null if the browser window has closed in the meantime.
  if (foreign && own) gdk_window_set_transient_for(own, foreign);
  if (foreign) g_object_unref(foreign);
#else
  (void)w;
  (void)data;
#endif
}

// A null file gives the default choice. A file with a local path gives Path; one without, such as
// some remote locations, gives NotPath, with its URI placed in the path field.
DialogChoice choice_for(GFile* file) {
  DialogChoice c;
  if (!file) return c;
  if (char* path = g_file_get_path(file)) {
    c.kind = DialogChoice::Kind::Path;
    c.path = path;
    g_free(path);
  } else {
    c.kind = DialogChoice::Kind::NotPath;
    char* uri = g_file_get_uri(file);
    c.path = uri ? uri : "";
    g_free(uri);
  }
  return c;
}

// Filters appear in the dialog in the order given, each with all its extensions as patterns.
void apply_common(GtkFileChooser* chooser, const FileDialogOptions& o) {
  if (!o.directory.empty()) gtk_file_chooser_set_current_folder(chooser, o.directory.c_str());
  for (auto& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions come without a dot: "png" becomes "*.png", while ".png" would become "*..png" and
    // miss ordinary files.
    for (auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    // The chooser takes over the filter's floating reference, so there is no unref here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Creates a native dialog. Without the portal it owns a GTK dialog from creation on, which
// shows up as a new toplevel: that one gets the browser window as transient parent when it maps.
GtkFileChooserNative* new_native(const std::string& title, GtkFileChooserAction action, ParentLink* link) {
  // This snapshot must come before the dialog is created. If it holds A and the later one holds A
  // and D, only D gets the handler.
  GList* before = gtk_window_list_toplevels();
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), nullptr, action,
                                                             nullptr, nullptr);
  GList* after = gtk_window_list_toplevels();
  for (GList* l = after; l; l = l->next)
    if (!g_list_find(before, l->data)) g_signal_connect(l->data, "map", G_CALLBACK(on_map), link);
  // Only the list cells are ours; the windows in them are not.
  g_list_free(before);
  g_list_free(after);
  return native;
}

}  // namespace

// Blocks until the user answers. The result is never empty: cancelling yields a single default
// DialogChoice.
std::vector<DialogChoice> open_file_dialog(const FileDialogOptions& o) {
  ensure_toolkit();
  GtkFileChooserAction action = o.folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  ParentLink link{o.parent};
  GtkFileChooserNative* native = new_native(o.title, action, &link);
  auto* chooser = GTK_FILE_CHOOSER(native);
  // Lets the user pick files without a local path, which choice_for reports as NotPath.
  gtk_file_chooser_set_local_only(chooser, FALSE);
  gtk_file_chooser_set_select_multiple(chooser, o.multiple);
  apply_common(chooser, o);
  std::vector<DialogChoice> out;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_files(chooser);
    for (GSList* l = files; l; l = l->next) out.push_back(choice_for(G_FILE(l->data)));
    // choice_for has copied the strings by now, so the files can go.
    g_slist_free_full(files, g_object_unref);
  }
  g_object_unref(native);
  if (out.empty()) out.push_back(DialogChoice{});
  return out;
}

// Blocks like open_file_dialog; a cancelled dialog returns the default DialogChoice.
DialogChoice save_file_dialog(const FileDialogOptions& o) {
  ensure_toolkit();
  ParentLink link{o.parent};
  GtkFileChooserNative* native = new_native(o.title, GTK_FILE_CHOOSER_ACTION_SAVE, &link);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, FALSE);
  // The dialog itself asks before an existing file is chosen, so a returned path may name a file
  // the user agreed to replace.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  apply_common(chooser, o);
  if (!o.file_name.empty()) gtk_file_chooser_set_current_name(chooser, o.file_name.c_str());
  DialogChoice out;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    out = choice_for(file);
    if (file) g_object_unref(file);
  }
  g_object_unref(native);
  return out;
}

// Returns true only for the OK button; Cancel and closing the window both give false.
bool message_dialog(const MessageOptions& o) {
  ensure_toolkit();
  GtkMessageType type = o.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                        : o.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
  // The message goes in as an argument to "%s", so a percent sign in it is shown as it is. The
  // buttons are added below to allow custom labels.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", o.message.c_str());
  if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
  if (o.with_cancel)
    gtk_dialog_add_button(GTK_DIALOG(dialog), o.cancel_label.empty() ? "Cancel" : o.cancel_label.c_str(),
                          GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), o.ok_label.empty() ? "OK" : o.ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  ParentLink link{o.parent};
  // Connected before gtk_dialog_run, which shows the dialog and so triggers the signal.
  g_signal_connect(dialog, "map", G_CALLBACK(on_map), &link);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  // gtk_dialog_run leaves the dialog alive; it is destroyed while link is still in scope.
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

}  // namespace corvanta::platform
