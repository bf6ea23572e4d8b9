#pragma once
// The screen-share commands the dispatcher calls.
#include "common/result.h"
#include "media/states.h"
#include "shell/app.h"

namespace corvanta::screen_share {

Status start_screen_share(shell::App& app, media::ScreenShareState& state);
void stop_screen_share(media::ScreenShareState& state);
// Stops like stop_screen_share, then waits until every screen thread of this state has ended,
// also those handed to a joiner earlier. For the end of the run, before the App goes away.
void stop_screen_share_and_wait(media::ScreenShareState& state);

}  // namespace corvanta::screen_share
