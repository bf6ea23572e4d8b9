// Microphone commands through the dispatcher against the test PulseAudio server (48 kHz mono sine
// source): the reply text the page receives, keys in their fixed order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>

#include "lib/invoke_handler.h"
#include "media/states.h"
#include "shell/bridge/bridge_message.h"
#include "support/dispatch.h"
#include "support/fake_app.h"

namespace corvanta::lib {
namespace {

using shell::Json;

bool have_pulse() { return std::getenv("CORVANTA_PULSE_PID") != nullptr; }

using testing::dispatch_json;

TEST(DispatcherMicrophoneReplies, KeysKeepTheirFixedOrder) {
  // Skips rather than fails when the variable is absent, since the test needs the PulseAudio
  // server that the wrapper script starts.
  if (!have_pulse()) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  testing::FakeApp app;
  app.states().manage(std::make_shared<media::MicrophoneState>());

  // The unknown "extra" argument must not make the command fail.
  auto list = dispatch_json(app, "list-microphones", {{"extra", true}});
  ASSERT_TRUE(list.ok);
  const std::string text = shell::bridge::to_script_json(list.value);
  static const std::regex device(R"(\{"id":"\d+","name":"[^"]*","isDefault":(true|false)\})");
  ASSERT_FALSE(list.value.empty()) << text;
  // Joins only the pieces that match the device pattern and compares the result with the whole
  // reply. A swapped key, an extra key or a non-numeric id would be left out of the rebuilt
  // string, so the two texts would differ.
  std::string rebuilt = "[";
  for (std::sregex_iterator it(text.begin(), text.end(), device), end; it != end; ++it)
    rebuilt += (rebuilt.size() > 1 ? "," : "") + it->str();
  EXPECT_EQ(rebuilt + "]", text);

  // An index far past the end of the list still has to start a stream, and the format is that of
  // the 48 kHz mono test source.
  auto started = dispatch_json(app, "start-microphone", {{"index", 1000}});
  ASSERT_TRUE(started.ok) << started.value;
  EXPECT_EQ(shell::bridge::to_script_json(started.value), R"({"sample_rate":48000,"channels":1})");
  EXPECT_TRUE(dispatch_json(app, "stop-microphone", Json::object()).ok);
}

}  // namespace
}  // namespace corvanta::lib
