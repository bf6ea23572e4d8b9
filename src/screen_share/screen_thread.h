#pragma once
// The body of a screen capture thread.
#include <chrono>
#include <memory>

#include "media/states.h"
#include "platform/screen_capture.h"
#include "shell/app.h"

namespace corvanta::screen_share {

inline constexpr char kScreenFrameEvent[] = "screen-frame";
inline constexpr std::uint8_t kScreenJpegQuality = 60;

struct ScreenCapture {
  shell::App* app = nullptr;  // lives for the whole run
  media::StopFlag stop_flag;  // this thread's own stop request
  std::shared_ptr<platform::ScreenCaptureBackend> backend;
  // How long one fetch may wait before the stop request is looked at again.
  std::chrono::milliseconds fetch_timeout{200};
  // Counts this thread as running until it ends (see media::RunningThreads); may be empty.
  std::shared_ptr<void> running;
};

// Captures the primary display until its stop request is raised or the capture fails, emitting
// every frame as "screen-frame". Failures go to standard error only.
void screen_capture_thread(ScreenCapture c);

}  // namespace corvanta::screen_share
