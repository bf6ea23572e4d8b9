#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/display.h"

namespace corvanta::platform {

bool open_display() {
  // A look at the X display is enough to know the browser can show a window; the toolkit itself is
  // loaded later (see gtk_loader.cpp). A session with only a Wayland display is left to GDK.
  if (Display* d = XOpenDisplay(nullptr)) {
    XCloseDisplay(d);
    return true;
  }
  return std::getenv("WAYLAND_DISPLAY") != nullptr && ensure_toolkit();
}

bool ensure_toolkit() {
  static const bool ready = [] {
    // The host draws nothing with OpenGL; without this GDK probes it on the display and loads a
    // software renderer (tens of milliseconds and megabytes). It is read while the display opens
    // and taken back afterwards, so later children get the environment the host was given. A
    // value the user set is kept.
    const bool set_here = std::getenv("GDK_GL") == nullptr && setenv("GDK_GL", "disable", 0) == 0;
    const bool ok = gtk_init_check(nullptr, nullptr) != FALSE;
    if (set_here) unsetenv("GDK_GL");
    return ok;
  }();
  return ready;
}

}  // namespace corvanta::platform
