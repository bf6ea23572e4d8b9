#pragma once
// Screen-share commands with the capture backend passed in (the public ones use X11).
#include <chrono>
#include <memory>

#include "platform/screen_capture.h"
#include "screen_share/screen_share.h"

namespace corvanta::screen_share {

Status start_screen_share_with(shell::App& app, media::ScreenShareState& state,
                               std::shared_ptr<platform::ScreenCaptureBackend> backend,
                               std::chrono::milliseconds fetch_timeout = std::chrono::milliseconds(200));

// Body of a joiner thread: waits for one stopped capture thread and discards how it ended.
void join_previous_capture(std::thread capture);

}  // namespace corvanta::screen_share
