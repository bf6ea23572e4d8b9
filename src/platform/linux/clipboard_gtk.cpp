/*
 * Puts text on the desktop clipboard and asks for it to be stored beyond this process; does
 * nothing if the toolkit cannot start.
 */
#include <gtk/gtk.h>

#include "platform/clipboard.h"
#include "platform/display.h"

namespace corvanta::platform {

void set_clipboard_text(const std::string& text) {
  if (!ensure_toolkit()) return;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(cb, text.data(), gint(text.size()));
  gtk_clipboard_set_can_store(cb, nullptr, 0);
  gtk_clipboard_store(cb);
}

}  // namespace corvanta::platform
