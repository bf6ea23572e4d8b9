#pragma once
// Finds the browser's top-level X11 window (dialogs are made transient for it).
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace corvanta::shell::window {

// The first top-level client window whose _NET_WM_PID is `pid` and whose WM_CLASS class is
// `wm_class`; 0 when none (or no X display).
std::uint64_t find_x11_window_of_pid(pid_t pid, const std::string& wm_class);

}  // namespace corvanta::shell::window
