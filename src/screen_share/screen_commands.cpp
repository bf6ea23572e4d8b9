#include "screen_share/screen_commands.h"

#include <system_error>
#include <utility>

#include "screen_share/screen_thread.h"

namespace corvanta::screen_share {

void join_previous_capture(std::thread capture) {
  if (capture.joinable()) capture.join();
}

void stop_screen_share(media::ScreenShareState& state) {
  state.stop_flag()->store(true);
  auto handle = state.capture_thread.lock();
  if (handle.poisoned()) return;
  std::optional<std::thread> previous = std::exchange(*handle, std::nullopt);
  if (!previous || !previous->joinable()) return;
  // The capture thread may be waiting for a frame: a short-lived joiner waits instead of us.
  try {
    std::thread(join_previous_capture, std::move(*previous)).detach();
  } catch (const std::system_error&) {
    // No joiner: the thread has its stop request and ends on its own.
    if (previous->joinable()) previous->detach();
  }
}

Status start_screen_share_with(shell::App& app, media::ScreenShareState& state,
                               std::shared_ptr<platform::ScreenCaptureBackend> backend,
                               std::chrono::milliseconds fetch_timeout) {
  stop_screen_share(state);
  bool supported = false;
  try {
    auto answer = backend->supported();
    supported = answer && *answer;
  } catch (...) {
    supported = false;
  }
  if (!supported) return err("Screen capture is not supported on this platform");

  // A fresh stop request for the new thread; the old thread keeps its raised one.
  media::StopFlag flag = media::make_stop_flag(false);
  state.set_stop_flag(flag);
  std::thread thread;
  try {
    thread = std::thread(screen_capture_thread, ScreenCapture{&app, flag, std::move(backend), fetch_timeout});
  } catch (const std::system_error& e) {
    flag->store(true);
    return err(std::string("Failed to start screen capture: ") + e.what());
  }
  auto handle = state.capture_thread.lock();
  if (handle.poisoned()) {
    // A thread whose handle cannot be kept could never be joined: stop it now.
    flag->store(true);
    thread.join();
    return err(media::kPoisonedLock);
  }
  if (*handle && (*handle)->joinable()) (*handle)->detach();
  *handle = std::move(thread);
  return {};
}

Status start_screen_share(shell::App& app, media::ScreenShareState& state) {
  return start_screen_share_with(app, state, platform::system_screen_backend());
}

}  // namespace corvanta::screen_share
