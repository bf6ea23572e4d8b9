#include <gtest/gtest.h>

#include <memory>

#include "lib/command_args.h"
#include "lib/invoke_handler.h"
#include "media/states.h"
#include "support/fake_app.h"

namespace corvanta::lib {
namespace {

using shell::Json;

shell::Invoke json_invoke(const std::string& command, Json body) {
  shell::Invoke inv;
  inv.command = command;
  inv.body.json = std::move(body);
  return inv;
}

shell::Invoke bytes_invoke(const std::string& command, std::string bytes) {
  shell::Invoke inv;
  inv.command = command;
  inv.body.raw = true;
  inv.body.bytes = std::move(bytes);
  return inv;
}

struct Dispatched {
  bool handled;
  shell::RecordingSink::Answer answer;
};

Dispatched dispatch(testing::FakeApp& app, shell::Invoke inv) {
  auto sink = std::make_shared<shell::RecordingSink>();
  bool handled = invoke_handler(app, inv, shell::Responder(sink));
  if (!handled) return {false, {}};
  return {true, sink->wait()};
}

void manage_states(testing::FakeApp& app) {
  app.states().manage(std::make_shared<media::CameraState>());
  app.states().manage(std::make_shared<media::MicrophoneState>());
  app.states().manage(std::make_shared<media::ScreenShareState>());
}

struct RejectCase {
  const char* name;
  shell::Invoke invoke;
  std::string text;
};

class DispatcherRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(DispatcherRejects, WithTheExactText) {
  const auto& c = GetParam();
  testing::FakeApp app;
  manage_states(app);
  auto d = dispatch(app, c.invoke);
  ASSERT_TRUE(d.handled) << c.name;
  EXPECT_FALSE(d.answer.ok) << c.name;
  EXPECT_EQ(d.answer.value, Json(c.text)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherRejects,
    ::testing::Values(
        RejectCase{"missing key", json_invoke("store_secure_token", Json::object()),
                   "invalid args `service` for command `store_secure_token`: command store_secure_token missing "
                   "required key service"},
        RejectCase{"keys read in table order", json_invoke("show_notification", {{"body", "b"}}),
                   "invalid args `title` for command `show_notification`: command show_notification missing "
                   "required key title"},
        RejectCase{"wrong type for text", json_invoke("get_secure_token", {{"service", "s"}, {"account", 5}}),
                   "invalid args `account` for command `get_secure_token`: invalid type: integer `5`, expected a "
                   "string"},
        RejectCase{"null for required text", json_invoke("greet", {{"name", nullptr}}),
                   "invalid args `name` for command `greet`: invalid type: null, expected a string"},
        RejectCase{"negative index", json_invoke("start-camera", {{"index", -1}}),
                   "invalid args `index` for command `\"start-camera\"`: invalid value: integer `-1`, expected an "
                   "unsigned 32-bit integer"},
        RejectCase{"index beyond 32 bits", json_invoke("start-camera", {{"index", 4294967296ull}}),
                   "invalid args `index` for command `\"start-camera\"`: invalid value: integer `4294967296`, "
                   "expected an unsigned 32-bit integer"},
        RejectCase{"fractional index", json_invoke("start-microphone", {{"index", 1.5}}),
                   "invalid args `index` for command `\"start-microphone\"`: invalid type: floating point `1.5`, "
                   "expected an unsigned machine-size integer"},
        RejectCase{"text chunk size", json_invoke("get-microphone-chunk", {{"chunkSize", "big"}}),
                   "invalid args `chunkSize` for command `\"get-microphone-chunk\"`: invalid type: string \"big\", "
                   "expected an unsigned 64-bit integer"},
        RejectCase{"chunk arguments as a list", json_invoke("get-microphone-chunk", Json::array({1})),
                   "invalid args `chunkSize` for command `\"get-microphone-chunk\"`: invalid type: sequence, "
                   "expected a map"},
        RejectCase{"chunk arguments as a number", json_invoke("get-microphone-chunk", Json(5)),
                   "invalid args `chunkSize` for command `\"get-microphone-chunk\"`: invalid type: integer `5`, "
                   "expected a map"},
        RejectCase{"chunk arguments as a text", json_invoke("get-microphone-chunk", Json("x")),
                   "invalid args `chunkSize` for command `\"get-microphone-chunk\"`: invalid type: string \"x\", "
                   "expected a map"},
        RejectCase{"bytes payload for keyed argument", bytes_invoke("start-camera", "\x01\x02"),
                   "invalid args `index` for command `\"start-camera\"`: command \"start-camera\" expected a value "
                   "for key index but the IPC call used a bytes payload"},
        RejectCase{"bytes payload for text argument", bytes_invoke("greet", "x"),
                   "invalid args `name` for command `greet`: command greet expected a value for key name but the "
                   "IPC call used a bytes payload"},
        RejectCase{"download arguments are read by its task", json_invoke("download_file", {{"url", "https://x/"}}),
                   "invalid args `fileName` for command `download_file`: command download_file missing required key "
                   "fileName"}));

TEST(Dispatcher, StateIsLookedUpBeforeTheArguments) {
  testing::FakeApp app;  // no managed states
  auto d = dispatch(app, json_invoke("start-camera", {{"index", -1}}));
  ASSERT_TRUE(d.handled);
  EXPECT_FALSE(d.answer.ok);
  EXPECT_EQ(d.answer.value, Json("state CameraState is not managed for command \"start-camera\""));
}

TEST(Dispatcher, GreetsByName) {
  testing::FakeApp app;
  auto d = dispatch(app, json_invoke("greet", {{"name", "Ada"}, {"extra", 1}}));
  ASSERT_TRUE(d.handled);
  ASSERT_TRUE(d.answer.ok);
  ASSERT_TRUE(d.answer.value.is_string());
  EXPECT_NE(d.answer.value.get<std::string>().find("Ada"), std::string::npos);
}

TEST(Dispatcher, UnknownNamesAreLeftToTheShell) {
  testing::FakeApp app;
  for (const char* name : {"Greet", "greet ", "start_camera", "plugin:app|version", ""}) {
    auto sink = std::make_shared<shell::RecordingSink>();
    auto inv = json_invoke(name, Json::object());
    EXPECT_FALSE(invoke_handler(app, inv, shell::Responder(sink))) << name;
    EXPECT_FALSE(sink->has_answer()) << name;
  }
}

TEST(Dispatcher, ListMicrophonesIgnoresUnknownKeys) {
  testing::FakeApp app;
  for (const Json& body : {Json::object(), Json{{"unexpected", true}, {"index", -1}}}) {
    auto d = dispatch(app, json_invoke("list-microphones", body));
    ASSERT_TRUE(d.handled);
    EXPECT_TRUE(d.answer.ok);
    EXPECT_TRUE(d.answer.value.is_array());
  }
}

struct OptionalCase {
  Json body;
  std::optional<std::uint64_t> expected;
};

TEST(CommandArgs, OptionalChunkSizeTreatsAbsentAndNullAlike) {
  const std::vector<OptionalCase> cases = {
      {Json::object(), std::nullopt},
      {Json{{"chunkSize", nullptr}}, std::nullopt},
      {Json{{"chunkSize", 0}}, 0},
      {Json{{"chunkSize", 18446744073709551615ull}}, 18446744073709551615ull},
  };
  for (const auto& c : cases) {
    auto r = arg_optional_u64(json_invoke("get-microphone-chunk", c.body), "chunkSize");
    ASSERT_TRUE(r.ok()) << c.body.dump();
    EXPECT_EQ(*r, c.expected) << c.body.dump();
  }
}

TEST(CommandArgs, DisplayNameQuotesHyphenatedCommands) {
  EXPECT_EQ(command_display_name("download_file"), "download_file");
  EXPECT_EQ(command_display_name("stop-screen-share"), "\"stop-screen-share\"");
}

}  // namespace
}  // namespace corvanta::lib
