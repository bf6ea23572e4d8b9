/*
 * Follows deep links from a program's arguments into the running app. A second launch is encoded
 * and decoded as a message, and its arguments go to on_second_instance, which raises the main
 * window and emits the matching links as one event. The first launch takes another path:
 * startup_deep_links parses and normalises a single link, and record_deep_links keeps the list for
 * later reading. The two paths differ on purpose in these tests: forwarding leaves the text
 * unchanged, while startup rewrites it as a URL parser would.
 */
#include <gtest/gtest.h>

#include "shell/deep_links.h"
#include "lib/second_instance.h"
#include "platform/instance_guard.h"
#include "support/fake_app.h"

namespace corvanta::lib {
namespace {

using shell::current_deep_links;
using shell::Json;
using shell::parse_scheme_url;
using shell::record_deep_links;
using shell::startup_deep_links;

// Logs the three calls that raise the window and fails each one; the other methods return fixed
// answers and leave no trace in calls.
class RecordingWindow : public shell::Window {
 public:
  std::vector<std::string> calls;
  std::string label() const override { return "main"; }
  Status show() override { return record("show"); }
  Status unminimize() override { return record("unminimize"); }
  Status set_focus() override { return record("set_focus"); }
  Result<bool> is_fullscreen() override { return false; }
  Status set_fullscreen(bool) override { return {}; }
  Result<bool> is_maximized() override { return false; }
  Result<bool> is_minimized() override { return false; }
  Result<bool> is_focused() override { return false; }
  Result<bool> is_visible() override { return true; }
  Status maximize() override { return {}; }
  Status unmaximize() override { return {}; }
  Result<shell::Size> inner_size() override { return shell::Size{1200, 800}; }
  Result<std::string> title() override { return std::string("Corvanta"); }
  std::uint64_t native_handle() override { return 0; }

 private:
  // Failing window calls must not stop the others.
  Status record(const char* what) {
    calls.push_back(what);
    return err("window busy");
  }
};

struct ForwardCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<Json> payload;  // nullopt: no event
};

TEST(SecondInstance, ForwardsOnlySchemeArguments) {
  const std::vector<ForwardCase> cases = {
      {"no arguments", {"/usr/bin/corvanta"}, std::nullopt},
      {"a link and a switch",
       {"/usr/bin/corvanta", "corvanta://chat/c1/m2?x=%20", "--minimized"},
       Json::array({"corvanta://chat/c1/m2?x=%20"})},
      {"two links keep their order",
       {"/usr/bin/corvanta", "corvanta://b", "corvanta://a"},
       Json::array({"corvanta://b", "corvanta://a"})},
      {"other letter case, one slash, bare prefix",
       {"/usr/bin/corvanta", "CORVANTA://x", "Corvanta://x", "corvanta:/x", "corvanta:", "corvanta:/"},
       std::nullopt},
      {"text is forwarded unchanged", {"corvanta://Open/A b"}, Json::array({"corvanta://Open/A b"})},
  };
  for (const auto& c : cases) {
    testing::FakeApp app;
    RecordingWindow window;
    app.set_window(&window);
    on_second_instance(app, c.args, "/tmp");
    // All three calls are expected in this order although each returned an error, and also when
    // there is no link to forward.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"unminimize", "show", "set_focus"})) << c.name;
    auto events = app.events();
    if (!c.payload) {
      EXPECT_TRUE(events.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].name, "deep-link://new-url");
    EXPECT_EQ(events[0].payload, *c.payload) << c.name;
  }
}

TEST(SecondInstance, WithoutMainWindowStillForwards) {
  testing::FakeApp app;
  // No window was set, so raising it has to be skipped without losing the link.
  on_second_instance(app, {"corvanta", "corvanta://x"}, "");
  ASSERT_EQ(app.events().size(), 1u);
}

TEST(StartupDeepLinks, RecordsExactlyOneSchemeUrl) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> links;
  };
  // Two links record nothing, not the first of them, while a switch beside one link does no harm.
  // The scheme is lower-cased here, unlike in forwarding, and port 99999 is refused because ports
  // end at 65535.
  const std::vector<Case> cases = {
      {{"corvanta"}, {}},
      {{"corvanta", "corvanta://open/chat?id=7"}, {"corvanta://open/chat?id=7"}},
      {{"corvanta", "CORVANTA://open"}, {"corvanta://open"}},
      {{"corvanta", "corvanta://a", "corvanta://b"}, {}},
      {{"corvanta", "https://example.com/"}, {}},
      {{"corvanta", "not a url"}, {}},
      {{"corvanta", "--test-mode", "corvanta://x"}, {"corvanta://x"}},
      {{"corvanta", "corvanta://host:99999/"}, {}},
      {{"corvanta", "corvanta://[::1]/x"}, {"corvanta://[::1]/x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(startup_deep_links(c.argv), c.links) << c.argv.back();
}

TEST(StartupDeepLinks, SerialisesLikeAUrlParser) {
  // An empty result means refused, as for a space in the host or an unclosed bracket. Otherwise
  // the text is normalised: /a/./b/../c becomes /a/c and port 0080 becomes 80, but the letter case
  // of the host stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"corvanta://open/a b", "corvanta://open/a%20b"},
      {"corvanta://h/a/./b/../c", "corvanta://h/a/c"},
      {"corvanta://h/p?q=a b#f g", "corvanta://h/p?q=a%20b#f%20g"},
      {"corvanta://h:0080/x", "corvanta://h:80/x"},
      {"  corvanta://h/x\n", "corvanta://h/x"},
      {"corvanta://Host/x", "corvanta://Host/x"},
      {"corvanta://a b/", ""},
      {"corvanta://[0:0::1]:8/x", "corvanta://[::1]:8/x"},
      {"corvanta://[::1/x", ""},
      {"corvanta", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(parse_scheme_url(in), out) << in;
}

TEST(StartupDeepLinks, AreRecordedOnce) {
  // The result is not checked, because an earlier call in the same process may already have
  // recorded its links; only the second call is sure to be refused.
  record_deep_links({"corvanta://first"});
  EXPECT_FALSE(record_deep_links({"corvanta://second"}));
  EXPECT_NE(current_deep_links(), std::vector<std::string>{"corvanta://second"});
}

TEST(LaunchMessage, RoundTripsAndRejectsDamage) {
  // The explicit length 3 keeps the zero byte inside the argument. With it and the empty argument,
  // the format cannot rely on terminators to separate arguments.
  platform::LaunchRequest req{{"/usr/bin/corvanta", "", std::string("a\0b", 3), "corvanta://x"}, "/home/u"};
  auto bytes = platform::encode_launch(req);
  auto back = platform::decode_launch(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->args, req.args);
  EXPECT_EQ(back->cwd, req.cwd);
  // Cuts the message to nothing, to three bytes and to one byte short of whole; the decoder must
  // notice each, and below also one byte too many.
  for (std::size_t cut : {std::size_t(0), std::size_t(3), bytes.size() - 1})
    EXPECT_FALSE(platform::decode_launch(bytes.substr(0, cut)).ok()) << cut;
  EXPECT_FALSE(platform::decode_launch(bytes + "x").ok());
  // Four 0xff bytes read as the count 4294967295 with nothing behind it, which must end in an
  // error.
  std::string huge(4, '\xff');  // claims 4 billion arguments
  EXPECT_FALSE(platform::decode_launch(huge).ok());
}

}  // namespace
}  // namespace corvanta::lib
