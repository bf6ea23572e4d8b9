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

void stop_screen_share_and_wait(media::ScreenShareState& state) {
  stop_screen_share(state);
  state.running->wait_none();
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
    thread = std::thread(screen_capture_thread,
                         ScreenCapture{&app, flag, std::move(backend), fetch_timeout, state.running->enter(state.running)});
  } catch (const std::system_error& e) {
    flag->store(true);
    return err(std::string("Failed to start screen capture: ") + e.what());
  }
  if (!media::keep_capture_thread(state.capture_thread, flag, std::move(thread))) return err(media::kPoisonedLock);
  return {};
}

Status start_screen_share(shell::App& app, media::ScreenShareState& state) {
  return start_screen_share_with(app, state, platform::system_screen_backend());
}

}  // namespace corvanta::screen_share
