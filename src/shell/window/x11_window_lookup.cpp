/*
 * Searches the window manager's list of client windows for one that matches both a process id and
 * a window class. A search opens its own display connection and closes it before returning, so the
 * result is a plain window id that does not depend on that connection.
 */
#include "shell/window/x11_window_lookup.h"

#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvanta::shell::window {

namespace {
bool pid_matches(Display* d, ::Window w, Atom pid_atom, pid_t pid) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool ok = false;
  // Xlib hands out 32-bit properties as an array of unsigned long, even where long has 64 bits,
  // hence the cast below.
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data &&
      n == 1 && format == 32)
    ok = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  if (data) XFree(data);
  return ok;
}
bool class_matches(Display* d, ::Window w, const std::string& wm_class) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return false;
  bool ok = hint.res_class && wm_class == hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return ok;
}
}  // namespace

std::uint64_t find_x11_window_of_pid(pid_t pid, const std::string& wm_class) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  // True means "only if it exists": when nothing on this display has created the atom, the result
  // is None and the search ends with 0.
  Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  Atom list_atom = XInternAtom(d, "_NET_CLIENT_LIST", True);
  std::uint64_t found = 0;
  if (pid_atom != None && list_atom != None) {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 windows are read.
    if (XGetWindowProperty(d, DefaultRootWindow(d), list_atom, 0, 4096, False, XA_WINDOW, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
      auto* wins = reinterpret_cast<::Window*>(data);
      for (unsigned long i = 0; i < n && !found; ++i)
        if (pid_matches(d, wins[i], pid_atom, pid) && class_matches(d, wins[i], wm_class)) found = wins[i];
      XFree(data);
    }
  }
  XCloseDisplay(d);
  return found;
}

}  // namespace corvanta::shell::window
