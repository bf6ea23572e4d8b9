// Events on their way to the page: listeners decide what is sent once the page is ready; before
// that, events wait (the newest only, for frame-like events).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/bridge/event_hub.h"
#include "shell/services/event_service.h"
#include "support/fake_app.h"

using corvanta::shell::bridge::EventHub;
using Json = corvanta::shell::Json;

namespace {
// Records what the hub sends. The sender keeps a pointer to this object, so a Sent must stay where
// it is for as long as the hub may send through it.
struct Sent {
  std::vector<std::pair<std::string, Json>> list;
  EventHub::Sender sender() {
    return [this](const std::string& e, const Json& p) { list.emplace_back(e, p); };
  }
};
}  // namespace

// The third argument marks an event as frame-like. "f2" removes the waiting "f1" and takes its own
// place in the order, between the two links, so three events are left of the four.
TEST(EventHub, QueuesUntilReadyThenFlushesInOrderKeepingOnlyTheNewestFrame) {
  EventHub hub;
  hub.emit("camera-frame", "f1", true);
  hub.emit("deep-link://new-url", Json::array({"corvanta://a"}));
  hub.emit("camera-frame", "f2", true);
  hub.emit("deep-link://new-url", Json::array({"corvanta://b"}));
  EXPECT_EQ(hub.pending(), 3u);
  Sent s;
  hub.page_ready(s.sender());
  EXPECT_EQ(s.list, (std::vector<std::pair<std::string, Json>>{{"deep-link://new-url", Json::array({"corvanta://a"})},
                                                               {"camera-frame", "f2"},
                                                               {"deep-link://new-url", Json::array({"corvanta://b"})}}));
  // Flushing empties the queue, so a later page_ready() would not repeat these events.
  EXPECT_EQ(hub.pending(), 0u);
}

TEST(EventHub, ReadyPageGetsOnlyWhatItListensTo) {
  EventHub hub;
  Sent s;
  hub.page_ready(s.sender());
  // Once the page is ready, an event without a listener is dropped and not queued, so the later
  // listen() does not bring it back.
  hub.emit("screen-frame", "nobody listens");
  hub.listen("screen-frame", 1);
  hub.listen("screen-frame", 2);
  // Two listeners are registered, yet "a" is sent once: the hub sends per event and only asks
  // whether anyone listens.
  hub.emit("screen-frame", "a");
  // One listener remains, so "b" still goes out; removing the second is what stops "c".
  hub.unlisten("screen-frame", 1);
  hub.emit("screen-frame", "b");
  hub.unlisten("screen-frame", 2);
  hub.emit("screen-frame", "c");
  EXPECT_EQ(s.list, (std::vector<std::pair<std::string, Json>>{{"screen-frame", "a"}, {"screen-frame", "b"}}));
}

// A link handed over by a second launch while the interface is still starting: nothing listens
// yet, and it must still reach the page (whose bridge keeps it for the first listener).
TEST(EventHub, KeptEventsReachAReadyPageThatDoesNotListenYet) {
  EventHub hub;
  hub.emit_kept("deep-link://new-url", Json::array({"corvanta://early"}));
  EXPECT_EQ(hub.pending(), 1u) << "queued before the page is ready, like any event";
  Sent s;
  hub.page_ready(s.sender());
  // The page is ready and nobody listens, so a plain emit is lost, while emit_kept() sends without
  // asking for a listener.
  hub.emit("deep-link://new-url", Json::array({"corvanta://dropped"}));
  hub.emit_kept("deep-link://new-url", Json::array({"corvanta://kept"}));
  EXPECT_EQ(s.list, (std::vector<std::pair<std::string, Json>>{{"deep-link://new-url", Json::array({"corvanta://early"})},
                                                               {"deep-link://new-url", Json::array({"corvanta://kept"})}}));
}

TEST(EventHub, NewDocumentForgetsListenersAndQueuesAgain) {
  EventHub hub;
  Sent first;
  hub.page_ready(first.sender());
  hub.listen("x", 1);
  // Forgets both the old sender and its listeners. The next event therefore waits in the queue,
  // although "x" had a listener a moment ago.
  hub.page_reset();
  hub.emit("x", 1);
  EXPECT_TRUE(first.list.empty());
  EXPECT_EQ(hub.pending(), 1u);
  Sent second;
  hub.page_ready(second.sender());
  hub.emit("x", 2);  // the new document has not listened yet
  // The queued 1 is flushed without a listener check; the 2 was emitted to a ready page that does
  // not listen, so it is gone.
  EXPECT_EQ(second.list, (std::vector<std::pair<std::string, Json>>{{"x", 1}}));
}

TEST(EventHub, WhileThePageIsBackedUpOnlyFrameLikeEventsAreSkipped) {
  EventHub hub;
  Sent s;
  bool busy = false;
  // The second argument is asked at the time of each emit, so changing busy takes effect on the
  // next event.
  hub.page_ready(s.sender(), [&] { return busy; });
  hub.listen("screen-frame", 1);
  hub.listen("deep-link://new-url", 2);
  hub.emit("screen-frame", "f1", true);
  busy = true;
  hub.emit("screen-frame", "f2", true);     // superseded by the next one: skipped
  hub.emit("deep-link://new-url", "kept");  // every other event still goes
  busy = false;
  hub.emit("screen-frame", "f3", true);
  // "f2" was skipped outright, not put aside: it does not appear even after the page has caught
  // up.
  EXPECT_EQ(s.list, (std::vector<std::pair<std::string, Json>>{
                        {"screen-frame", "f1"}, {"deep-link://new-url", "kept"}, {"screen-frame", "f3"}}));
}

TEST(EventHub, QueueIsBounded) {
  // With room for three, each further event pushes out the oldest: of 0 to 4, the events 0 and 1
  // are lost.
  EventHub hub(3);
  for (int i = 0; i < 5; ++i) hub.emit("e", i);
  Sent s;
  hub.page_ready(s.sender());
  EXPECT_EQ(s.list, (std::vector<std::pair<std::string, Json>>{{"e", 2}, {"e", 3}, {"e", 4}}));
}

TEST(EventService, ListenEmitAndTheirErrors) {
  corvanta::testing::FakeApp app;
  auto hub = std::make_shared<EventHub>();
  // The test keeps its own pointer to the hub it registers, so it can attach a page to the same
  // hub the service works with.
  app.states().manage<EventHub>(hub);
  auto svc = corvanta::shell::make_event_service();
  ASSERT_TRUE(svc->init(app).ok());
  Sent s;
  hub->page_ready(s.sender());

  struct Case {
    const char* command;
    Json args;
    bool ok;
    Json value;
  };
  // listen answers with the handler id it was given, and unlisten takes that number back as
  // eventId. A name with a space, an empty name and a missing id are refused; for these the value
  // column is not compared, only that the answer is a text.
  const Case cases[] = {
      {"listen", {{"event", "deep-link://new-url"}, {"handler", 4}}, true, 4},
      {"listen", {{"event", "bad name"}, {"handler", 1}}, false, nullptr},
      {"listen", {{"event", ""}, {"handler", 1}}, false, nullptr},
      {"listen", {{"event", "x"}}, false, nullptr},
      {"emit", {{"event", "x"}, {"payload", {{"a", 1}}}}, true, nullptr},
      {"emit_to", {{"target", {{"kind", "Any"}}}, {"event", "y"}, {"payload", 2}}, true, nullptr},
      {"unlisten", {{"event", "deep-link://new-url"}, {"eventId", 4}}, true, nullptr},
      {"unlisten", {{"event", "deep-link://new-url"}}, false, nullptr},
  };
  for (const auto& c : cases) {
    // A new sink for each case, so wait() returns the answer to this command and not an earlier
    // one.
    auto sink = std::make_shared<corvanta::shell::RecordingSink>();
    corvanta::shell::Invoke inv;
    inv.command = std::string("plugin:event|") + c.command;
    inv.body.json = c.args;
    // handle() returns true for refused arguments too: it says that the command is known, while
    // success or failure travels through the responder.
    ASSERT_TRUE(svc->handle(app, c.command, inv, corvanta::shell::Responder(sink))) << c.command;
    auto a = sink->wait();
    EXPECT_EQ(a.ok, c.ok) << c.command << " " << c.args.dump() << " " << a.value.dump();
    if (c.ok) EXPECT_EQ(a.value, c.value) << c.command;
    else EXPECT_TRUE(a.value.is_string()) << c.command;
  }
  // The page's own emits go out as the application's events.
  auto events = app.events();
  // Only emit and emit_to produce an event, and the refused commands leave no trace.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "x");
  EXPECT_EQ(events[0].payload, Json({{"a", 1}}));
  EXPECT_EQ(events[1].name, "y");
  corvanta::shell::Invoke other;
  // An unknown command is turned down with false, and the responder passed here has no sink behind
  // it.
  EXPECT_FALSE(svc->handle(app, "no_such", other, corvanta::shell::Responder()));
}
