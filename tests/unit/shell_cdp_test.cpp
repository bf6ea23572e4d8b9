// The DevTools pipe: message framing, answers matched to calls, events kept in arrival order, and
// what happens when the browser goes away.
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <vector>

#include "shell/browser/cdp_frame.h"
#include "shell/browser/cdp_pipe.h"
#include "shell/browser/chromium_process.h"
#include "shell/browser/page_delivery.h"
#include "shell/bridge/bridge_message.h"

#include <glib.h>
#include <poll.h>

using corvanta::shell::browser::CdpPipe;
using corvanta::shell::browser::FrameDecoder;
using Json = corvanta::shell::browser::Json;

// Every case gets its own decoder, and its chunks go in one by one, so whatever a chunk leaves
// unfinished has to be carried into the next feed.
TEST(CdpFrame, SplitsMessagesWhateverTheChunking) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> want;
    // Bytes still buffered after the last chunk: "X\0YZ" completes "X" and leaves the two bytes
    // "YZ".
    size_t left;
  };
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes inside the literals; built from a plain char pointer the
  // strings would end at the first one. In the fourth case "AB" yields nothing, "C\0DE" completes
  // "ABC" and leaves "DE", and "F\0" completes "DEF" with nothing left. A lone NUL counts as a
  // message of length zero, not as nothing.
  const std::vector<Case> cases{
      {"one whole", {"{\"a\":1}\0"s}, {"{\"a\":1}"}, 0},
      {"two in one read", {"A\0B\0"s}, {"A", "B"}, 0},
      {"split across reads", {"{\"a\"", ":1", "}\0"s}, {"{\"a\":1}"}, 0},
      {"end and start in one read", {"AB", "C\0DE"s, "F\0"s}, {"ABC", "DEF"}, 0},
      {"unfinished tail kept", {"X\0YZ"s}, {"X"}, 2},
      {"empty message", {"\0"s}, {""}, 0},
  };
  for (const auto& c : cases) {
    FrameDecoder d;
    std::vector<std::string> got;
    for (auto& ch : c.chunks)
      for (auto& m : d.feed(ch)) got.push_back(m);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(d.pending(), c.left) << c.name;
  }
}

TEST(CdpFrame, RefusesATextThatWouldSplit) {
  std::string out;
  EXPECT_TRUE(corvanta::shell::browser::encode_frame("{}", out));
  // The length is given because the terminating NUL is part of the frame: two characters of text
  // and one NUL make three bytes.
  EXPECT_EQ(out, std::string("{}\0", 3));
  // A NUL inside the text would reach the decoder as two messages, "a" and "b", so encoding
  // reports failure instead of writing such a frame.
  EXPECT_FALSE(corvanta::shell::browser::encode_frame(std::string("a\0b", 3), out));
}

namespace {

// A scripted browser on the other end of two pipes.
struct FakeBrowser {
  // In each pair index 0 is the reading end and index 1 the writing end. The tests hand
  // host_to_browser[1] and browser_to_host[0] to the CdpPipe; this struct closes only the other
  // two.
  int host_to_browser[2];
  int browser_to_host[2];
  FakeBrowser() {
    EXPECT_EQ(pipe(host_to_browser), 0);
    EXPECT_EQ(pipe(browser_to_host), 0);
  }
  // hang_up() leaves -1 behind, so an end it closed is not closed a second time here, when its
  // number might already belong to another descriptor.
  ~FakeBrowser() {
    close(host_to_browser[0]);
    if (browser_to_host[1] >= 0) close(browser_to_host[1]);
  }
  // Blocks until a whole message has arrived. One read may complete several messages, so the extra
  // ones stay in pending for later calls, and a partial one stays in the decoder. End of file or a
  // read error gives a null Json.
  Json next() {
    while (pending.empty()) {
      char buf[4096];
      ssize_t n = read(host_to_browser[0], buf, sizeof buf);
      if (n <= 0) return Json();
      for (auto& m : dec.feed(std::string_view(buf, n))) pending.push_back(Json::parse(m));
    }
    Json j = pending.front();
    pending.pop_front();
    return j;
  }
  // Everything passed in goes out in a single write, which lets a test put several frames in front
  // of the reader at once. The ASSERT only leaves this function; the calling test goes on.
  void write_raw(const std::string& bytes) {
    ASSERT_EQ(write(browser_to_host[1], bytes.data(), bytes.size()), (ssize_t)bytes.size());
  }
  // dump() writes a NUL inside a string as an escape, so the byte appended here is the only real
  // NUL in the frame.
  void send(const Json& j) { write_raw(j.dump() + std::string(1, '\0')); }
  // The host reads end of file only after it has taken the bytes already written. The other pipe
  // stays open, so the host can still write its requests without a broken pipe.
  void hang_up() {
    close(browser_to_host[1]);
    browser_to_host[1] = -1;
  }
  FrameDecoder dec;
  std::deque<Json> pending;
};

// Stands in for the main thread: delivered work waits until the test runs it.
struct MainQueue {
  // Guards q, since work may be posted from one thread while the test drains on another.
  std::mutex m;
  std::vector<std::function<void()>> q;
  void post(std::function<void()> f) {
    std::lock_guard l(m);
    q.push_back(std::move(f));
  }
  // Runs what was queued at the time of the call and returns how many items that was, so a caller
  // can poll until something has arrived.
  size_t drain() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard l(m);
      // The items are taken out under the lock and run after it is released. An item that posts
      // again would otherwise block on the mutex its own thread holds; as it is, the new item
      // waits for the next drain.
      now.swap(q);
    }
    for (auto& f : now) f();
    return now.size();
  }
};

}  // namespace

// The queue is never drained in this test, so call() can only return if its answer does not travel
// through the delivered work.
TEST(CdpPipe, BlockingCallIsAnsweredWithoutTheMainThread) {
  FakeBrowser b;
  MainQueue main;
  CdpPipe pipe(b.host_to_browser[1], b.browser_to_host[0], {[&](auto f) { main.post(std::move(f)); }, nullptr, nullptr});
  pipe.start();
  // call() blocks the test's thread, so the browser's side of the conversation needs a thread of
  // its own.
  std::thread browser([&] {
    Json call = b.next();
    // An event first: it must not be mistaken for the answer.
    b.send({{"method", "Page.loadEventFired"}, {"params", Json::object()}});
    // Answers are matched by id, so the id of the request is echoed. With any other method no
    // answer is sent for the first call.
    if (call["method"] == "Browser.getVersion") b.send({{"id", call["id"]}, {"result", {{"product", "X/1"}}}});
    Json bad = b.next();
    // Only the message of the error object is expected to come back as the error text; the code is
    // not part of it.
    b.send({{"id", bad["id"]}, {"error", {{"code", -32000}, {"message", "No window with given id found"}}}});
  });
  auto ok = pipe.call("Browser.getVersion");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ((*ok)["product"], "X/1");
  auto failed = pipe.call("Browser.getWindowBounds", {{"windowId", 9}}, "S1");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "No window with given id found");
  browser.join();
}

TEST(CdpPipe, CallbacksAndEventsArriveInOrderWithTheirSession) {
  FakeBrowser b;
  MainQueue main;
  std::vector<std::string> seen;
  CdpPipe::Handlers h;
  h.deliver = [&](auto f) { main.post(std::move(f)); };
  // An event without a sessionId would be recorded with an empty one, so a lost session shows up
  // in the comparison below.
  h.event = [&](const Json& m) {
    seen.push_back("event " + m["method"].get<std::string>() + " " + m.value("sessionId", ""));
  };
  CdpPipe pipe(b.host_to_browser[1], b.browser_to_host[0], h);
  pipe.start();
  // The callback records either "answer" or the error text, which makes a call failed by the
  // hang-up distinguishable from one that was answered.
  pipe.send("Runtime.enable", Json::object(), "S1",
            [&](const corvanta::Result<Json>& a) { seen.push_back(a ? "answer" : a.error()); });
  // The request is read first because the answer written below needs the id the pipe chose.
  Json sent = b.next();
  EXPECT_EQ(sent["sessionId"], "S1");
  EXPECT_EQ(sent["method"], "Runtime.enable");
  // The context event comes before the answer, as the browser sends it; one write carries both.
  b.write_raw(Json{{"method", "Runtime.executionContextCreated"}, {"sessionId", "S1"}, {"params", Json::object()}}.dump() +
              std::string(1, '\0') + Json{{"id", sent["id"]}, {"result", Json::object()}}.dump() + std::string(1, '\0'));
  // Hanging up straight after the write checks that the frames already in the pipe are handled
  // before the closing. If the closing won, the waiting send would record an error in place of
  // "answer".
  b.hang_up();
  while (seen.size() < 2) main.drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"event Runtime.executionContextCreated S1", "answer"}));
}

TEST(CdpPipe, BrowserGoingAwayFailsWhatIsWaitingAndIsReportedOnce) {
  FakeBrowser b;
  MainQueue main;
  // Counts the closed reports; it changes only while this thread drains the queue.
  int closed = 0;
  std::string callback_error;
  CdpPipe pipe(b.host_to_browser[1], b.browser_to_host[0],
               {[&](auto f) { main.post(std::move(f)); }, nullptr, [&] { ++closed; }});
  pipe.start();
  pipe.send("Page.enable", Json::object(), "S",
            [&](const corvanta::Result<Json>& a) { callback_error = a ? "" : a.error(); });
  // Both requests are taken before the hang-up, so one callback and one blocking call are
  // outstanding when the connection ends.
  std::thread browser([&] {
    b.next();
    b.next();  // the blocking call below
    b.hang_up();
  });
  auto r = pipe.call("Browser.close");
  browser.join();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the browser connection is closed");
  while (closed == 0) main.drain();
  // A second report of the closing might still be queued when the first one ends the loop; one
  // more drain would bring it out before the count is checked.
  main.drain();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(callback_error, "the browser connection is closed");
  EXPECT_FALSE(pipe.is_open());
  // A call made after the closing must return a failure at once, since no answer can come any
  // more.
  EXPECT_FALSE(pipe.call("Browser.getVersion").ok());
}

TEST(CdpPipe, RawSendsAreWellFormedAndTheirAnswersAreDroppedWithoutDisturbingOthers) {
  FakeBrowser b;
  MainQueue main;
  std::vector<std::string> seen;
  CdpPipe::Handlers h;
  h.deliver = [&](auto f) { main.post(std::move(f)); };
  h.event = [&](const Json& m) { seen.push_back("event " + m["method"].get<std::string>()); };
  CdpPipe pipe(b.host_to_browser[1], b.browser_to_host[0], h);
  pipe.start();
  pipe.send_raw("Runtime.evaluate", R"x({"expression":"f(\"\u0000\")","contextId":7,"allowUnsafeEvalBlockedByCSP":false})x",
                "S\"1");
  Json raw = b.next();
  ASSERT_TRUE(raw.is_object());
  // A raw send still carries an id, and the answer written below refers to it.
  EXPECT_TRUE(raw["id"].is_number_integer());
  EXPECT_EQ(raw["method"], "Runtime.evaluate");
  EXPECT_EQ(raw["sessionId"], "S\"1");
  EXPECT_EQ(raw["params"]["contextId"], 7);
  // Parsing turns the escape back into one NUL byte, which makes six characters; without the
  // length the expected string would end before it.
  EXPECT_EQ(raw["params"]["expression"], std::string("f(\"\0\")", 6));
  EXPECT_EQ(raw["params"]["allowUnsafeEvalBlockedByCSP"], false);
  pipe.send("Page.enable", Json::object(), "S1",
            [&](const corvanta::Result<Json>& a) { seen.push_back(a ? "answer" : a.error()); });
  Json wanted = b.next();
  // Ends each message with its NUL so that the three can be joined and written together.
  auto frame = [](const Json& j) { return j.dump() + std::string(1, '\0'); };
  // The raw send's answer (nobody waits for it), an event, then the awaited answer, in one write.
  b.write_raw(frame({{"id", raw["id"]}, {"result", {{"result", {{"type", "undefined"}}}}}, {"sessionId", "S1"}}) +
              frame({{"method", "Page.loadEventFired"}, {"params", Json::object()}}) +
              frame({{"id", wanted["id"]}, {"result", Json::object()}, {"sessionId", "S1"}}));
  b.hang_up();
  while (seen.size() < 2) main.drain();
  // Drains once more so that anything extra, such as a trace of the raw send's answer, would land
  // in seen and break the comparison.
  main.drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"event Page.loadEventFired", "answer"}));
}

// With the loop reading for itself, work still arrives in order whichever thread read it, and a
// blocking call made on the loop's thread is answered while the loop is not running.
TEST(CdpPipe, LoopReadingKeepsTheOrderAndBlockingCallsStillWork) {
  FakeBrowser b;
  MainQueue main;
  std::vector<std::string> seen;
  int drained = 0;
  CdpPipe::Handlers h;
  h.deliver = [&](auto f) { main.post(std::move(f)); };
  h.event = [&](const Json& m) { seen.push_back(m["method"].get<std::string>()); };
  h.loop_reads = true;
  h.drained = [&] { ++drained; };
  // Makes this thread the owner of the default context for the whole test, so it counts as the
  // loop's thread even between iterations.
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  {
    // The inner scope destroys the pipe while this thread still owns the context; the release
    // comes after it.
    CdpPipe pipe(b.host_to_browser[1], b.browser_to_host[0], h);
    pipe.start();
    auto event = [](const std::string& name) {
      return Json{{"method", name}, {"params", Json::object()}}.dump() + std::string(1, '\0');
    };
    // Probably read by the reader thread (the loop is not running), then one the loop reads.
    b.write_raw(event("A"));
    // Gives the reader thread time to take "A" before "B" is written. The expected order does not
    // depend on who wins.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b.write_raw(event("B"));
    while (seen.size() < 2) {
      // FALSE makes the iteration return at once when nothing is ready, so the queue is drained on
      // every turn even if the other thread did the reading.
      g_main_context_iteration(nullptr, FALSE);
      main.drain();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    // How often this runs depends on how the reads fall, so only a minimum is checked.
    EXPECT_GE(drained, 1);

    std::thread browser([&] {
      Json call = b.next();
      // The event goes out ahead of the answer. call() must pass over it yet not lose it: "C" has
      // to turn up when the loop runs again.
      b.send({{"method", "C"}, {"params", Json::object()}});
      b.send({{"id", call["id"]}, {"result", {{"product", "X/1"}}}});
    });
    auto ok = pipe.call("Browser.getVersion", Json::object(), {}, 5000);
    browser.join();
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ((*ok)["product"], "X/1");
    while (seen.size() < 3) {
      g_main_context_iteration(nullptr, FALSE);
      main.drain();
    }
    EXPECT_EQ(seen.back(), "C");
  }
  g_main_context_release(g_main_context_default());
}

// Items made on the loop's own thread are held and leave together, one evaluation per document;
// an item from another thread sends what is held first, so nothing overtakes.
TEST(PageDelivery, HeldItemsLeaveTogetherAndNothingOvertakesThem) {
  using corvanta::shell::bridge::event_item;
  using corvanta::shell::bridge::reply_item;
  FakeBrowser b;
  MainQueue main;
  auto pipe = std::make_shared<CdpPipe>(b.host_to_browser[1], b.browser_to_host[0],
                                        CdpPipe::Handlers{[&](auto f) { main.post(std::move(f)); }, nullptr, nullptr});
  pipe->start();
  auto delivery = std::make_shared<corvanta::shell::browser::PageDelivery>(pipe, "f");
  // A poll with no timeout returns 0 when there is nothing to read. It consumes nothing, so the
  // messages are still there for sent().
  auto nothing_sent = [&] {
    pollfd p{b.host_to_browser[0], POLLIN, 0};
    return poll(&p, 1, 0) == 0;
  };
  // Takes one evaluation, checks what all of them share, and returns the context id and the
  // expression as one string.
  auto sent = [&] {
    Json m = b.next();
    EXPECT_EQ(m["method"], "Runtime.evaluate");
    EXPECT_EQ(m["sessionId"], "S");
    EXPECT_EQ(m["params"]["allowUnsafeEvalBlockedByCSP"], false);
    return std::to_string(m["params"]["contextId"].get<int>()) + " " + m["params"]["expression"].get<std::string>();
  };

  // Owning the default context is what makes this thread the loop's own, so the posts below are
  // held instead of being sent one by one.
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  delivery->post("S", 3, reply_item(1, 1, Json("a")));
  delivery->post("S", 3, event_item("e", Json(2)));
  // Context 4 is another document of the same session, so its item cannot share an evaluation with
  // the two for context 3.
  delivery->post("S", 4, reply_item(2, 1, Json("b")));
  EXPECT_TRUE(nothing_sent());
  std::thread other([&] { delivery->post("S", 3, reply_item(3, 0, Json("c"))); });
  // After the join everything the other thread caused has been written, and the three reads below
  // find it in order.
  other.join();
  // The two items for context 3 are joined in one flat array: 1,1,"a" is the reply and 0,"e",2 the
  // event.
  EXPECT_EQ(sent(), R"(3 window["f"]([1,1,"a",0,"e",2]))");
  EXPECT_EQ(sent(), R"(4 window["f"]([2,1,"b"]))");
  EXPECT_EQ(sent(), R"(3 window["f"]([3,0,"c"]))");

  // Held with nobody else sending: the loop's next idle moment sends it.
  delivery->post("S", 3, reply_item(4, 1, Json("d")));
  EXPECT_TRUE(nothing_sent());
  // Each turn returns true while something was dispatched, so the loop ends once the idle work
  // that sends the held item has run.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(sent(), R"(3 window["f"]([4,1,"d"]))");
  g_main_context_release(g_main_context_default());
}

// Once the document's socket is live its items go over it in numbered frames; until the browser
// has answered an evaluation sent after the earlier ones they wait, so nothing overtakes what went
// by DevTools. When the socket goes, the page's report of its last frame brings the rest again by
// evaluation, before anything newer.
TEST(PageDelivery, SocketFramesWaitForEarlierEvaluationsAndAreSentAgainWhenLost) {
  using corvanta::shell::bridge::reply_item;
  FakeBrowser b;
  MainQueue main;
  auto pipe = std::make_shared<CdpPipe>(b.host_to_browser[1], b.browser_to_host[0],
                                        CdpPipe::Handlers{[&](auto f) { main.post(std::move(f)); }, nullptr, nullptr});
  pipe->start();
  auto delivery = std::make_shared<corvanta::shell::browser::PageDelivery>(pipe, "f");
  std::vector<std::string> on_socket;
  bool socket_up = true;
  // Stands for the socket's send: the return value tells the delivery whether the frame was taken,
  // and a refused frame is not recorded.
  auto socket = [&](std::string_view t) {
    if (socket_up) on_socket.emplace_back(t);
    return socket_up;
  };
  auto expression = [&] { return b.next()["params"]["expression"].get<std::string>(); };
  // Answers an evaluation by its id and then drains until something has run, so the delivery has
  // reacted to the answer by the time this returns.
  auto answer = [&](const Json& marker) {
    b.send(Json{{"id", marker["id"]}, {"result", Json::object()}});
    while (main.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };

  // Not the loop's owner here: every post leaves at once.
  delivery->post("S", 3, reply_item(1, 1, Json("before")));
  EXPECT_EQ(expression(), R"(window["f"]([1,1,"before"]))");
  // One byte over the limit. The same variable is set to exactly the limit further down, where the
  // delivery no longer counts as congested.
  std::size_t backlog = corvanta::shell::browser::PageDelivery::kCongestedBytes + 1;
  // The last argument reports how many bytes the socket still has to send; it is asked anew at
  // each congested() check.
  delivery->use_socket("S", 3, socket, [&] { return backlog; });
  // Switching to a socket sends an evaluation of its own. Its answer proves that the browser has
  // worked through the earlier ones, and only then do items go over the socket.
  Json marker = b.next();
  EXPECT_FALSE(delivery->congested()) << "not live yet: items wait in the delivery, not on the socket";
  EXPECT_EQ(marker["params"]["contextId"], 3);
  delivery->post("S", 3, reply_item(2, 1, Json("waits")));
  // The socket belongs to context 3 alone, so an item for context 4 neither waits nor uses it.
  delivery->post("S", 4, reply_item(3, 1, Json("other document")));
  EXPECT_EQ(expression(), R"(window["f"]([3,1,"other document"]))");
  EXPECT_TRUE(on_socket.empty());

  answer(marker);
  EXPECT_TRUE(delivery->congested());
  backlog = corvanta::shell::browser::PageDelivery::kCongestedBytes;
  EXPECT_FALSE(delivery->congested());
  delivery->post("S", 3, reply_item(4, 0, Json("next")));
  delivery->post("S", 3, reply_item(5, 1, Json("missed")));
  // The frame numbers start at 1. The item that waited for the marker goes first, as frame 1, and
  // each later post gets a frame of its own.
  EXPECT_EQ(on_socket, (std::vector<std::string>{R"({"s":1,"i":[2,1,"waits"]})", R"({"s":2,"i":[4,0,"next"]})",
                                                 R"({"s":3,"i":[5,1,"missed"]})"}));

  // The socket closed; the page got frame 2. Newer items wait behind what it missed.
  delivery->drop_socket(true);
  delivery->post("S", 3, reply_item(6, 1, Json("newer")));
  // The page has frames 1 and 2, so only frame 3 with reply 5 is repeated, and reply 6, posted
  // after the drop, follows it in the same evaluation.
  delivery->socket_lost("S", 3, 2);
  EXPECT_EQ(expression(), R"(window["f"]([5,1,"missed",6,1,"newer"]))");
  delivery->post("S", 3, reply_item(7, 1, Json("after")));
  EXPECT_EQ(expression(), R"(window["f"]([7,1,"after"]))");

  // A send that fails holds everything until the page reports; its frame is sent again.
  delivery->use_socket("S", 3, socket);
  answer(b.next());
  socket_up = false;
  delivery->post("S", 3, reply_item(8, 1, Json("failed send")));
  delivery->post("S", 3, reply_item(9, 1, Json("held")));
  // 0 says that the page received no frame from this socket, so the refused reply 8 comes back,
  // followed by reply 9, which was posted while everything was held.
  delivery->socket_lost("S", 3, 0);
  EXPECT_EQ(expression(), R"(window["f"]([8,1,"failed send",9,1,"held"]))");

  // The document went away before the browser answered: what waited goes at once, and a late
  // answer does nothing.
  socket_up = true;
  delivery->use_socket("S", 3, socket);
  Json late = b.next();
  delivery->post("S", 3, reply_item(10, 1, Json("kept")));
  // With false no report is awaited, so the held item is evaluated straight away.
  delivery->drop_socket(false);
  EXPECT_EQ(expression(), R"(window["f"]([10,1,"kept"]))");
  // Answering the abandoned marker must not bring the dropped socket into use, which the
  // evaluation of reply 11 confirms.
  answer(late);
  delivery->post("S", 3, reply_item(11, 1, Json("still evaluated")));
  EXPECT_EQ(expression(), R"(window["f"]([11,1,"still evaluated"]))");
  // Still the three frames of the first socket: nothing posted since then was taken by one.
  EXPECT_EQ(on_socket.size(), 3u);
}

// A byte answer leaves as a binary frame of its own once the socket is live (Base64 before); a
// lost socket brings small ones again and answers large ones, which are not kept, with an error.
TEST(PageDelivery, ByteAnswersTravelAsBinaryFramesAndOnlySmallOnesAreKept) {
  using corvanta::shell::bridge::reply_item;
  FakeBrowser b;
  MainQueue main;
  auto pipe = std::make_shared<CdpPipe>(b.host_to_browser[1], b.browser_to_host[0],
                                        CdpPipe::Handlers{[&](auto f) { main.post(std::move(f)); }, nullptr, nullptr});
  pipe->start();
  auto delivery = std::make_shared<corvanta::shell::browser::PageDelivery>(pipe, "f");
  std::vector<std::pair<bool, std::string>> on_socket;
  // The comma operator records the frame and then yields true, meaning it was taken. The flag in
  // the pair tells text from binary.
  auto text = [&](std::string_view t) { return on_socket.emplace_back(false, t), true; };
  auto binary = [&](std::string_view t) { return on_socket.emplace_back(true, t), true; };
  auto expression = [&] { return b.next()["params"]["expression"].get<std::string>(); };
  // Builds the expected binary frame: a four-byte length of the JSON head with the highest byte
  // first, then the head, then the bytes. Only the last length byte is filled, which is enough for
  // heads under 256 bytes; {"s":2,"i":3} has 13.
  auto frame = [](const std::string& head, const std::string& bytes) {
    std::string f(4, '\0');
    f[3] = static_cast<char>(head.size());
    return f + head + bytes;
  };

  // The length keeps the leading NUL. The bytes 00 FF are "AP8=" in Base64, and the 2 after the
  // reply id marks the value as encoded bytes, where 1 marks a plain result and 0 an error.
  delivery->post_bytes("S", 3, 1, std::string("\x00\xff", 2));
  EXPECT_EQ(expression(), R"(window["f"]([1,2,"AP8="]))");
  delivery->use_socket("S", 3, text, {}, binary);
  Json marker = b.next();
  b.send(Json{{"id", marker["id"]}, {"result", Json::object()}});
  while (main.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // 100 KiB is more than the delivery keeps for sending again, while the two-byte answer is kept.
  const std::string large(100 * 1024, 'z');
  delivery->post("S", 3, reply_item(2, 1, Json("text")));
  delivery->post_bytes("S", 3, 3, std::string("\x01\x02", 2));
  delivery->post_bytes("S", 3, 4, large);
  ASSERT_EQ(on_socket.size(), 3u);
  EXPECT_EQ(on_socket[0], std::make_pair(false, std::string(R"({"s":1,"i":[2,1,"text"]})")));
  EXPECT_EQ(on_socket[1], std::make_pair(true, frame(R"({"s":2,"i":3})", "\x01\x02")));
  // Compared inside EXPECT_TRUE, so a mismatch does not print the 100 KiB.
  EXPECT_TRUE(on_socket[2] == std::make_pair(true, frame(R"({"s":3,"i":4})", large)));

  delivery->drop_socket(true);
  // The page has frame 1 only. Reply 3 comes again as Base64, 01 02 being "AQI=", and reply 4 is
  // answered with an error so that its caller is not left waiting.
  delivery->socket_lost("S", 3, 1);
  EXPECT_EQ(expression(), R"(window["f"]([3,2,"AQI=",4,0,"the answer was lost with the command socket"]))");
}

TEST(ChromiumArgs, TestOnlyAndRootOnlyFlagsAppearOnlyThere) {
  using corvanta::shell::browser::chromium_args;
  using corvanta::shell::browser::LaunchOptions;
  // Compares whole arguments, so a flag with a value attached does not match its bare form.
  auto has = [](const std::vector<std::string>& a, const std::string& f) {
    for (auto& x : a)
      if (x == f) return true;
    return false;
  };
  struct Case {
    bool root, test;
  };
  // All four combinations are tried, so a flag tied to the wrong option, or to both, is noticed.
  for (auto c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    LaunchOptions o;
    o.url = "http://localhost:15001";
    o.profile_dir = "/p/webview";
    o.as_root = c.root;
    o.test_mode = c.test;
    auto a = chromium_args(o);
    EXPECT_EQ(a.front(), "/usr/lib/chromium/chromium");
    EXPECT_TRUE(has(a, "--app=http://localhost:15001"));
    EXPECT_TRUE(has(a, "--user-data-dir=/p/webview"));
    EXPECT_TRUE(has(a, "--remote-debugging-pipe"));
    EXPECT_TRUE(has(a, "--class=corvanta"));
    EXPECT_TRUE(has(a, "--disable-features=SpareRendererForSitePerProcess"));
    // Chromium refuses to start as root with its sandbox on. This flag and --test-type follow the
    // root option alone; despite its name, the latter is not tied to test mode.
    EXPECT_EQ(has(a, "--no-sandbox"), c.root);
    EXPECT_EQ(has(a, "--test-type"), c.root);
    EXPECT_EQ(has(a, "--log-level=3"), !c.test);
    for (const char* f :
         {"--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1", "--use-fake-ui-for-media-stream",
          "--use-fake-device-for-media-stream", "--auto-select-desktop-capture-source=Entire screen",
          "--enable-unsafe-swiftshader", "--disable-gpu", "--allow-loopback-in-peer-connection"})
      EXPECT_EQ(has(a, f), c.test) << f;
  }
}

// The profile's preferences turn password saving and form autofill off whatever the browser last
// wrote, and keep the rest of what it wrote.
TEST(ChromiumProfile, PreferencesTurnPasswordSavingAndAutofillOffAndKeepTheRest) {
  using corvanta::shell::browser::profile_preferences;
  struct Case {
    const char* current;
    const char* kept;  // a key of the current text that must survive, or ""
  };
  // The first three texts hold no usable object, so the result must start from an empty one. In
  // the last case "profile" and "autofill" have the wrong type and must be replaced by objects,
  // while the unrelated "intl" stays.
  for (auto c : {Case{"", ""}, Case{"not json {", ""}, Case{"[1,2]", ""},
                 Case{R"({"credentials_enable_service":true,"profile":{"password_manager_enabled":true,"name":"Me"},)"
                      R"("autofill":{"profile_enabled":true,"last_version_deduped":156}})",
                      "name"},
                 Case{R"({"profile":7,"autofill":"x","intl":{"selected_languages":"en-US"}})", "intl"}}) {
    auto p = nlohmann::json::parse(profile_preferences(c.current));
    ASSERT_TRUE(p.is_object()) << c.current;
    EXPECT_EQ(p["credentials_enable_service"], false) << c.current;
    EXPECT_EQ(p["credentials_enable_autosignin"], false) << c.current;
    EXPECT_EQ(p["profile"]["password_manager_enabled"], false) << c.current;
    for (const char* k : {"enabled", "profile_enabled", "credit_card_enabled"}) EXPECT_EQ(p["autofill"][k], false) << k;
    // Selects which surviving values to check; the cases with an empty name have nothing to keep.
    if (std::string(c.kept) == "name") {
      EXPECT_EQ(p["profile"]["name"], "Me");
      EXPECT_EQ(p["autofill"]["last_version_deduped"], 156);
    } else if (std::string(c.kept) == "intl") {
      EXPECT_EQ(p["intl"]["selected_languages"], "en-US");
    }
  }
}

TEST(ChromiumArgs, SystemMediaLeavesOutOnlyTheFakeDevices) {
  using corvanta::shell::browser::chromium_args;
  using corvanta::shell::browser::LaunchOptions;
  LaunchOptions o;
  o.test_mode = true;
  o.system_media = true;
  auto a = chromium_args(o);
  auto has = [&](const std::string& f) { return std::find(a.begin(), a.end(), f) != a.end(); };
  // Real devices are used, but the prompt for them is still answered by the fake interface, so the
  // two flags must not be tied together.
  EXPECT_FALSE(has("--use-fake-device-for-media-stream"));
  EXPECT_TRUE(has("--use-fake-ui-for-media-stream"));
  EXPECT_TRUE(has("--allow-loopback-in-peer-connection"));
}

TEST(ChromiumArgs, NoCameraKeepsTheFakeDevicesWithoutACamera) {
  using corvanta::shell::browser::chromium_args;
  using corvanta::shell::browser::LaunchOptions;
  LaunchOptions o;
  o.test_mode = true;
  o.no_camera = true;
  auto a = chromium_args(o);
  auto has = [&](const std::string& f) { return std::find(a.begin(), a.end(), f) != a.end(); };
  EXPECT_TRUE(has("--use-fake-device-for-media-stream=device-count=0"));
  // The match is on the whole argument, so this checks that the bare flag is not passed next to
  // the one with a device count.
  EXPECT_FALSE(has("--use-fake-device-for-media-stream"));
}
