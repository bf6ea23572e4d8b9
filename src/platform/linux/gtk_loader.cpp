// GTK (with GDK and everything it draws with: cairo, pango, harfbuzz, fontconfig...) and the tray's
// indicator library are loaded when the toolkit is first needed (the tray, set up once the browser
// was launched; a dialog; the clipboard) rather than when the program starts: mapping and
// relocating those ~45 libraries was a good part of the time before the browser could be started.
// These definitions stand in for the toolkit's functions the host calls and forward to the real
// ones. Only the entry points (the two init checks, the default display, the window list, the
// indicator) tolerate a missing library: every other call takes something one of them made.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <libayatana-appindicator/app-indicator.h>

#include "platform/linux/lazy_library.h"

namespace {

// The static makes dlopen run once, on the first call. A failure is remembered too: the null
// handle stays for the life of the process and no later call tries again. RTLD_NOW makes
// unresolved functions fail the load here rather than in a later call.
void* gtk_library() {
  static void* handle = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// Kept apart from GTK's handle, so a system without the indicator library loses the tray but can
// still show dialogs and use the clipboard.
void* indicator_library() {
  static void* handle = dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

}  // namespace

using corvanta::platform::lazy::required;

// GDK's functions are found through GTK's handle, which reaches its dependencies.
#define CORVANTA_GTK(name) CORVANTA_FORWARD(gtk_library, name)
// Needs its own handle because GTK does not depend on the indicator library, so a lookup through
// GTK's handle would not reach these names.
#define CORVANTA_INDICATOR(name) CORVANTA_FORWARD(indicator_library, name)

extern "C" {

// A message dialog's text is formatted here: a variadic call cannot be forwarded as it is.
GtkWidget* gtk_message_dialog_new(GtkWindow* parent, GtkDialogFlags flags, GtkMessageType type, GtkButtonsType buttons,
                                  const gchar* message_format, ...) {
  CORVANTA_GTK(gtk_message_dialog_new);
  // Stays null for a null format, which is then passed on as a null format and gives a dialog
  // without text.
  gchar* text = nullptr;
  if (message_format) {
    va_list args;
    va_start(args, message_format);
    text = g_strdup_vprintf(message_format, args);
    va_end(args);
  }
  // The finished text travels as the argument of "%s", never as the format. Text that came out as
  // "50% done" would otherwise have its percent sign read as a second conversion.
  GtkWidget* dialog = required(forward)(parent, flags, type, buttons, text ? "%s" : nullptr, text);
  // GTK has formatted its own copy by now.
  g_free(text);
  return dialog;
}

// GTK

gboolean gtk_init_check(int* argc, char*** argv) {
  // FALSE is also what GTK reports when no display can be opened, so ensure_toolkit() treats a
  // missing library the same way.
  CORVANTA_GTK(gtk_init_check);
  return forward ? forward(argc, argv) : FALSE;
}

// Null is a valid empty GList, so callers can walk or free it without a check. The caller frees
// the list but not the windows in it.
GList* gtk_window_list_toplevels(void) {
  CORVANTA_GTK(gtk_window_list_toplevels);
  return forward ? forward() : nullptr;
}

void gtk_widget_destroy(GtkWidget* widget) {
  CORVANTA_GTK(gtk_widget_destroy);
  required(forward)(widget);
}

// Returns only once the user has answered, running a nested main loop meanwhile; other handlers
// can run during the call.
gint gtk_native_dialog_run(GtkNativeDialog* self) {
  CORVANTA_GTK(gtk_native_dialog_run);
  return required(forward)(self);
}

void gtk_file_chooser_set_local_only(GtkFileChooser* chooser, gboolean local_only) {
  CORVANTA_GTK(gtk_file_chooser_set_local_only);
  required(forward)(chooser, local_only);
}

GtkWidget* gtk_dialog_add_button(GtkDialog* dialog, const gchar* button_text, gint response_id) {
  CORVANTA_GTK(gtk_dialog_add_button);
  return required(forward)(dialog, button_text, response_id);
}

void gtk_window_set_title(GtkWindow* window, const gchar* title) {
  CORVANTA_GTK(gtk_window_set_title);
  required(forward)(window, title);
}

void gtk_window_set_keep_above(GtkWindow* window, gboolean setting) {
  CORVANTA_GTK(gtk_window_set_keep_above);
  required(forward)(window, setting);
}

void gtk_widget_show(GtkWidget* widget) {
  CORVANTA_GTK(gtk_widget_show);
  required(forward)(widget);
}

void gtk_widget_set_sensitive(GtkWidget* widget, gboolean sensitive) {
  CORVANTA_GTK(gtk_widget_set_sensitive);
  required(forward)(widget, sensitive);
}

// Gives null until the widget is realized, which is why the dialogs ask for it from their "map"
// handler.
GdkWindow* gtk_widget_get_window(GtkWidget* widget) {
  CORVANTA_GTK(gtk_widget_get_window);
  return required(forward)(widget);
}

void gtk_menu_shell_append(GtkMenuShell* menu_shell, GtkWidget* child) {
  CORVANTA_GTK(gtk_menu_shell_append);
  required(forward)(menu_shell, child);
}

// Takes no object that would prove the library is loaded, and has no fallback: the toolkit must
// have been initialized first. The same goes for the menu item and file filter constructors below.
GtkWidget* gtk_menu_new(void) {
  CORVANTA_GTK(gtk_menu_new);
  return required(forward)();
}

GtkWidget* gtk_menu_item_new_with_label(const gchar* label) {
  CORVANTA_GTK(gtk_menu_item_new_with_label);
  return required(forward)(label);
}

void gtk_file_filter_set_name(GtkFileFilter* filter, const gchar* name) {
  CORVANTA_GTK(gtk_file_filter_set_name);
  required(forward)(filter, name);
}

// The new filter carries a floating reference, which gtk_file_chooser_add_filter takes over.
GtkFileFilter* gtk_file_filter_new(void) {
  CORVANTA_GTK(gtk_file_filter_new);
  return required(forward)();
}

void gtk_file_filter_add_pattern(GtkFileFilter* filter, const gchar* pattern) {
  CORVANTA_GTK(gtk_file_filter_add_pattern);
  required(forward)(filter, pattern);
}

void gtk_file_chooser_set_select_multiple(GtkFileChooser* chooser, gboolean select_multiple) {
  CORVANTA_GTK(gtk_file_chooser_set_select_multiple);
  required(forward)(chooser, select_multiple);
}

void gtk_file_chooser_set_do_overwrite_confirmation(GtkFileChooser* chooser, gboolean do_overwrite_confirmation) {
  CORVANTA_GTK(gtk_file_chooser_set_do_overwrite_confirmation);
  required(forward)(chooser, do_overwrite_confirmation);
}

// Only fills in the name field of a save dialog; the file need not exist.
void gtk_file_chooser_set_current_name(GtkFileChooser* chooser, const gchar* name) {
  CORVANTA_GTK(gtk_file_chooser_set_current_name);
  required(forward)(chooser, name);
}

gboolean gtk_file_chooser_set_current_folder(GtkFileChooser* chooser, const gchar* filename) {
  CORVANTA_GTK(gtk_file_chooser_set_current_folder);
  return required(forward)(chooser, filename);
}

// A null title or label selects GTK's default for it. The caller owns the returned object and
// releases it with g_object_unref.
GtkFileChooserNative* gtk_file_chooser_native_new(const gchar* title, GtkWindow* parent, GtkFileChooserAction action,
                                                  const gchar* accept_label, const gchar* cancel_label) {
  CORVANTA_GTK(gtk_file_chooser_native_new);
  return required(forward)(title, parent, action, accept_label, cancel_label);
}

// The caller owns both the list and each file in it, hence the g_slist_free_full in
// open_file_dialog.
GSList* gtk_file_chooser_get_files(GtkFileChooser* chooser) {
  CORVANTA_GTK(gtk_file_chooser_get_files);
  return required(forward)(chooser);
}

// May return null; otherwise the caller holds a reference to drop.
GFile* gtk_file_chooser_get_file(GtkFileChooser* chooser) {
  CORVANTA_GTK(gtk_file_chooser_get_file);
  return required(forward)(chooser);
}

void gtk_file_chooser_add_filter(GtkFileChooser* chooser, GtkFileFilter* filter) {
  CORVANTA_GTK(gtk_file_chooser_add_filter);
  required(forward)(chooser, filter);
}

// Does not destroy the dialog. Closing the window also ends the call, with a response other than
// those of the added buttons.
gint gtk_dialog_run(GtkDialog* dialog) {
  CORVANTA_GTK(gtk_dialog_run);
  return required(forward)(dialog);
}

// Has an effect only for data marked by gtk_clipboard_set_can_store, so that call has to come
// first.
void gtk_clipboard_store(GtkClipboard* clipboard) {
  CORVANTA_GTK(gtk_clipboard_store);
  required(forward)(clipboard);
}

// len counts bytes, not characters: "é" in UTF-8 is 2. With -1 the text is read up to its zero
// byte.
void gtk_clipboard_set_text(GtkClipboard* clipboard, const gchar* text, gint len) {
  CORVANTA_GTK(gtk_clipboard_set_text);
  required(forward)(clipboard, text, len);
}

// Null targets with a count of 0 mean every format the clipboard currently offers.
void gtk_clipboard_set_can_store(GtkClipboard* clipboard, const GtkTargetEntry* targets, gint n_targets) {
  CORVANTA_GTK(gtk_clipboard_set_can_store);
  required(forward)(clipboard, targets, n_targets);
}

GtkClipboard* gtk_clipboard_get(GdkAtom selection) {
  CORVANTA_GTK(gtk_clipboard_get);
  return required(forward)(selection);
}

// The host's source does not name the get_type functions directly: cast macros such as
// GTK_DIALOG() expand to them. Dropping one breaks the link wherever its macro is used.
GType gtk_dialog_get_type(void) {
  CORVANTA_GTK(gtk_dialog_get_type);
  return required(forward)();
}

GType gtk_file_chooser_get_type(void) {
  CORVANTA_GTK(gtk_file_chooser_get_type);
  return required(forward)();
}

GType gtk_menu_get_type(void) {
  CORVANTA_GTK(gtk_menu_get_type);
  return required(forward)();
}

GType gtk_menu_shell_get_type(void) {
  CORVANTA_GTK(gtk_menu_shell_get_type);
  return required(forward)();
}

// Behind GTK_NATIVE_DIALOG(), which the file dialogs use to run their chooser.
GType gtk_native_dialog_get_type(void) {
  CORVANTA_GTK(gtk_native_dialog_get_type);
  return required(forward)();
}

GType gtk_window_get_type(void) {
  CORVANTA_GTK(gtk_window_get_type);
  return required(forward)();
}

// GDK

GdkDisplay* gdk_display_get_default(void) {
  // GDK also returns null when no display is open, so callers see a missing library as having no
  // display.
  CORVANTA_GTK(gdk_display_get_default);
  return forward ? forward() : nullptr;
}

int gdk_display_get_n_monitors(GdkDisplay* display) {
  CORVANTA_GTK(gdk_display_get_n_monitors);
  return required(forward)(display);
}

// monitor_num runs from 0 to one less than gdk_display_get_n_monitors. The display owns the
// monitor, so callers do not unref it.
GdkMonitor* gdk_display_get_monitor(GdkDisplay* display, int monitor_num) {
  CORVANTA_GTK(gdk_display_get_monitor);
  return required(forward)(display, monitor_num);
}

#ifdef GDK_WINDOWING_X11
// Null if the X11 window no longer exists. Otherwise the caller gets a reference, which on_map
// drops after use.
GdkWindow* gdk_x11_window_foreign_new_for_display(GdkDisplay* display, Window window) {
  CORVANTA_GTK(gdk_x11_window_foreign_new_for_display);
  return required(forward)(display, window);
}

// Needed by the GDK_IS_X11_DISPLAY() check, which guards the X11-only call above.
GType gdk_x11_display_get_type(void) {
  CORVANTA_GTK(gdk_x11_display_get_type);
  return required(forward)();
}
#endif

void gdk_window_set_transient_for(GdkWindow* window, GdkWindow* parent) {
  CORVANTA_GTK(gdk_window_set_transient_for);
  required(forward)(window, parent);
}

// Middle step in finding the pointer: the display gives the default seat, the seat its pointer
// device, and gdk_device_get_position the coordinates.
GdkDevice* gdk_seat_get_pointer(GdkSeat* seat) {
  CORVANTA_GTK(gdk_seat_get_pointer);
  return required(forward)(seat);
}

// Leaves out space reserved by panels and docks, unlike gdk_monitor_get_geometry, which covers the
// whole monitor.
void gdk_monitor_get_workarea(GdkMonitor* monitor, GdkRectangle* workarea) {
  CORVANTA_GTK(gdk_monitor_get_workarea);
  required(forward)(monitor, workarea);
}

// Geometry is in application pixels: a width of 1920 at scale 2 stands for 3840 device pixels.
int gdk_monitor_get_scale_factor(GdkMonitor* monitor) {
  CORVANTA_GTK(gdk_monitor_get_scale_factor);
  return required(forward)(monitor);
}

// Can be null when the model is unknown.
const char* gdk_monitor_get_model(GdkMonitor* monitor) {
  CORVANTA_GTK(gdk_monitor_get_model);
  return required(forward)(monitor);
}

void gdk_monitor_get_geometry(GdkMonitor* monitor, GdkRectangle* geometry) {
  CORVANTA_GTK(gdk_monitor_get_geometry);
  required(forward)(monitor, geometry);
}

gboolean gdk_init_check(gint* argc, gchar*** argv) {
  CORVANTA_GTK(gdk_init_check);
  return forward ? forward(argc, argv) : FALSE;
}

// Can be null when no monitor is set as primary, even with monitors connected.
GdkMonitor* gdk_display_get_primary_monitor(GdkDisplay* display) {
  CORVANTA_GTK(gdk_display_get_primary_monitor);
  return required(forward)(display);
}

GdkMonitor* gdk_display_get_monitor_at_point(GdkDisplay* display, int x, int y) {
  CORVANTA_GTK(gdk_display_get_monitor_at_point);
  return required(forward)(display, x, y);
}

GdkSeat* gdk_display_get_default_seat(GdkDisplay* display) {
  CORVANTA_GTK(gdk_display_get_default_seat);
  return required(forward)(display);
}

void gdk_device_get_position(GdkDevice* device, GdkScreen** screen, gint* x, gint* y) {
  CORVANTA_GTK(gdk_device_get_position);
  required(forward)(device, screen, x, y);
}

// the indicator

AppIndicator* app_indicator_new(const gchar* id, const gchar* icon_name, AppIndicatorCategory category) {
  // Null when the indicator library is missing, even if GTK loaded. Callers must check it before
  // using the setters below, which have no fallback.
  CORVANTA_INDICATOR(app_indicator_new);
  return forward ? forward(id, icon_name, category) : nullptr;
}

void app_indicator_set_status(AppIndicator* self, AppIndicatorStatus status) {
  CORVANTA_INDICATOR(app_indicator_set_status);
  required(forward)(self, status);
}

void app_indicator_set_title(AppIndicator* self, const gchar* title) {
  CORVANTA_INDICATOR(app_indicator_set_title);
  required(forward)(self, title);
}

// The menu is made through GTK's handle, yet it works here because the dynamic loader shares one
// loaded copy of GTK between both libraries.
void app_indicator_set_menu(AppIndicator* self, GtkMenu* menu) {
  CORVANTA_INDICATOR(app_indicator_set_menu);
  required(forward)(self, menu);
}

// icon_desc is the text given to accessibility tools in place of the picture.
void app_indicator_set_icon_full(AppIndicator* self, const gchar* icon_name, const gchar* icon_desc) {
  CORVANTA_INDICATOR(app_indicator_set_icon_full);
  required(forward)(self, icon_name, icon_desc);
}
}  // extern "C"
