#pragma once
// The screen-share commands the dispatcher calls.
#include "common/result.h"
#include "media/states.h"
#include "shell/app.h"

namespace corvanta::screen_share {

Status start_screen_share(shell::App& app, media::ScreenShareState& state);
void stop_screen_share(media::ScreenShareState& state);

}  // namespace corvanta::screen_share
