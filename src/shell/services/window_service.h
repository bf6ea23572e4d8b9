#pragma once
// The "window" built-in service: full screen, focus and the window queries the page may make.
#include "shell/service.h"

namespace corvanta::shell {

ServicePtr make_window_service();

}  // namespace corvanta::shell
