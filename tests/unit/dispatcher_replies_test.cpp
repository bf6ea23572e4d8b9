// The dispatcher's replies as the page receives them: serialised text, key order and the failures
// of the capture stops.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "lib/invoke_handler.h"
#include "media/states.h"
#include "shell/bridge/bridge_message.h"
#include "support/dispatch.h"
#include "support/fake_app.h"

namespace corvanta::lib {
namespace {

using shell::Json;

using testing::dispatch_json;

TEST(DispatcherReplies, AppInfoKeysComeOutSorted) {
  testing::FakeApp app;
  app.mutable_context().package.name = "Corvanta";
  app.mutable_context().package.version = "1.3.9";
  auto a = dispatch_json(app, "get_app_info");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(shell::bridge::to_script_json(a.value), R"({"name":"Corvanta","shellVersion":"2.12.5","version":"1.3.9"})");
}

// A lock left poisoned by a failed task must reach the page instead of a silent success.
TEST(DispatcherReplies, StopsReportAPoisonedLock) {
  struct Case {
    const char* command;
    std::function<void(testing::FakeApp&)> poison;
  };
  auto poison = [](auto& slot) {
    try {
      auto guard = slot.lock();
      throw std::runtime_error("task failed");
    } catch (const std::runtime_error&) {
    }
  };
  const std::vector<Case> cases = {
      {"stop-camera", [&](testing::FakeApp& app) { poison(app.state<media::CameraState>()->capture_thread); }},
      {"stop-camera", [&](testing::FakeApp& app) { poison(*app.state<media::CameraState>()->latest_frame); }},
      {"stop-microphone", [&](testing::FakeApp& app) { poison(app.state<media::MicrophoneState>()->capture_thread); }},
      {"stop-microphone", [&](testing::FakeApp& app) { poison(*app.state<media::MicrophoneState>()->sample_buffer); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    testing::FakeApp app;
    app.states().manage(std::make_shared<media::CameraState>());
    app.states().manage(std::make_shared<media::MicrophoneState>());
    auto clean = dispatch_json(app, cases[i].command);
    EXPECT_TRUE(clean.ok);
    EXPECT_EQ(clean.value, nullptr);
    cases[i].poison(app);
    auto a = dispatch_json(app, cases[i].command);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace corvanta::lib
