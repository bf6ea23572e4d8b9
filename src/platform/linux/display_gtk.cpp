#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/display.h"

namespace corvanta::platform {
namespace {

// The host draws nothing with OpenGL; without this GDK probes it on the display and loads a
// software renderer (tens of milliseconds and megabytes). It is read while the display opens and
// taken back afterwards, so the browser starts with the environment it was given. A value the
// user set is kept.
template <class Open>
bool without_gl(Open open) {
  const bool set_here = std::getenv("GDK_GL") == nullptr && setenv("GDK_GL", "disable", 0) == 0;
  const bool ok = open();
  if (set_here) unsetenv("GDK_GL");
  return ok;
}

}  // namespace

bool open_display() {
  return without_gl([] { return gdk_init_check(nullptr, nullptr) != FALSE; });
}

bool ensure_toolkit() {
  static const bool ready = without_gl([] { return gtk_init_check(nullptr, nullptr) != FALSE; });
  return ready;
}

}  // namespace corvanta::platform
