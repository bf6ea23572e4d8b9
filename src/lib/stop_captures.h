#pragma once
// The end of the run: every capture thread holds the application handle, so all of them are
// stopped and waited for before the handle goes away.
#include "shell/app.h"

namespace corvanta::lib {

// Stops the camera, microphone and screen captures of the managed states (those registered) and
// returns once none of their threads runs any more.
void stop_captures(shell::App& app);

}  // namespace corvanta::lib
