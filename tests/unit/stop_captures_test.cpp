// The end of the run stops every capture thread, whatever state its slots are in.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "lib/stop_captures.h"
#include "media/states.h"
#include "support/fake_app.h"

namespace corvanta::lib {
namespace {

// A capture thread stand-in: runs until its stop flag is raised (holding `running` meanwhile, as
// screen threads do).
template <class State>
std::shared_ptr<std::atomic<bool>> park_thread(State& state, const media::StopFlag& flag, bool poison,
                                               std::shared_ptr<void> running = nullptr) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // Lowered before the thread starts. A flag that was still raised would let the loop end at once,
  // and the test would pass without stop_captures doing anything.
  flag->store(false);
  *state.capture_thread.lock() = std::thread([flag, ended, running = std::move(running)] {
    while (!flag->load()) std::this_thread::yield();
    // Set after the loop has ended, so a true value means the thread saw its stop flag.
    ended->store(true);
  });
  // The exception leaves the block while the guard is still held, so the slot is unlocked during
  // unwinding, which is what poisons it. The thread stored in the slot keeps running.
  if (poison) {
    try {
      auto guard = state.capture_thread.lock();
      throw std::runtime_error("task failed");
    } catch (const std::runtime_error&) {
    }
  }
  return ended;
}

TEST(StopCaptures, EndsEveryThreadEvenBehindAPoisonedSlot) {
  for (bool poison : {false, true}) {
    SCOPED_TRACE(poison);
    testing::FakeApp app;
    auto camera = std::make_shared<media::CameraState>();
    auto microphone = std::make_shared<media::MicrophoneState>();
    auto screen = std::make_shared<media::ScreenShareState>();
    app.states().manage(camera);
    app.states().manage(microphone);
    app.states().manage(screen);
    auto screen_flag = media::make_stop_flag(false);
    screen->set_stop_flag(screen_flag);
    std::vector<std::shared_ptr<std::atomic<bool>>> ended = {
        park_thread(*camera, camera->stop_flag, poison),
        park_thread(*microphone, microphone->stop_flag, poison),
        park_thread(*screen, screen_flag, poison, screen->running->enter(screen->running)),
    };
    stop_captures(app);
    // Read without any waiting: stop_captures must have waited for the threads, not merely raised
    // their flags.
    for (size_t i = 0; i < ended.size(); ++i) EXPECT_TRUE(ended[i]->load()) << i;
  }
}

TEST(StopCaptures, StatesThatAreNotManagedAreSkipped) {
  testing::FakeApp app;
  // No state is registered here, so the test passes if the call returns without throwing.
  stop_captures(app);
}

}  // namespace
}  // namespace corvanta::lib
