// Screen capture thread and commands over a fake capture backend.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>

#include "common/base64.h"
#include "common/jpeg.h"
#include "screen_share/screen_commands.h"
#include "screen_share/screen_thread.h"
#include "support/fake_app.h"

namespace corvanta::screen_share {
namespace {

using namespace std::chrono_literals;
using platform::PixelKind;
using platform::ScreenFrame;

// A capturer the test feeds frame by frame; closing the queue makes the next fetch fail.
class FedCapturer : public platform::ScreenCapturer {
 public:
  void start() override { started = true; }
  void stop() override { stopped = true; }
  // Gives one of three answers: the oldest queued frame, an error once the queue is closed and
  // drained, or an empty optional on timeout. The queue is looked at before closed_, so frames fed
  // before close() are still delivered.
  Result<std::optional<ScreenFrame>> next_frame(std::chrono::milliseconds timeout) override {
    std::unique_lock l(m_);
    // The predicate makes a frame or a close that came before the wait count, so no wake-up is
    // lost.
    cv_.wait_for(l, timeout, [&] { return !q_.empty() || closed_; });
    if (!q_.empty()) {
      auto f = std::move(q_.front());
      q_.pop_front();
      return std::optional<ScreenFrame>(std::move(f));
    }
    if (closed_) return err("queue closed");
    return std::optional<ScreenFrame>();
  }
  void feed(ScreenFrame f) {
    std::lock_guard l(m_);
    q_.push_back(std::move(f));
    cv_.notify_all();
  }
  void close() {
    std::lock_guard l(m_);
    closed_ = true;
    cv_.notify_all();
  }
  // Atomic because the capture thread sets them while the test thread polls them.
  std::atomic<bool> started{false}, stopped{false};

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<ScreenFrame> q_;
  bool closed_ = false;
};

// Makes a new FedCapturer per successful build and keeps a shared reference to it, so a test can
// feed the capture thread and still read started and stopped after that thread has dropped its own
// handle.
class FakeScreen : public platform::ScreenCaptureBackend {
 public:
  std::function<Result<bool>()> supported_answer = [] { return Result<bool>(true); };
  // While set, build() returns this error before it makes a capturer, so capturers does not grow.
  std::optional<platform::ScreenBuildError> build_error;
  std::vector<std::shared_ptr<FedCapturer>> capturers;  // one per build
  // Guards capturers, which build() extends on a capture thread while wait_capturer() reads it on
  // the test thread.
  std::mutex m;

  Result<bool> supported() override { return supported_answer(); }
  std::variant<std::unique_ptr<platform::ScreenCapturer>, platform::ScreenBuildError> build(
      const platform::ScreenCaptureOptions& o) override {
    EXPECT_TRUE(o.show_cursor);
    if (build_error) return *build_error;
    auto c = std::make_shared<FedCapturer>();
    {
      std::lock_guard l(m);
      capturers.push_back(c);
    }
    // build() has to give away a unique_ptr, but the FedCapturer is shared with the test, so the
    // caller gets this thin forwarder instead.
    struct Handle : platform::ScreenCapturer {
      std::shared_ptr<FedCapturer> c;
      void start() override { c->start(); }
      void stop() override { c->stop(); }
      Result<std::optional<ScreenFrame>> next_frame(std::chrono::milliseconds t) override { return c->next_frame(t); }
    };
    auto h = std::make_unique<Handle>();
    h->c = c;
    return std::unique_ptr<platform::ScreenCapturer>(std::move(h));
  }
  // n counts from 1: wait_capturer(2) returns capturers[1], the second build. It sleeps outside
  // the lock so that build() can get in, and gives up with nullptr after 2000 rounds of 1 ms.
  std::shared_ptr<FedCapturer> wait_capturer(std::size_t n) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard l(m);
        if (capturers.size() >= n) return capturers[n - 1];
      }
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
};

// Fills the frame with one opaque colour, four bytes a pixel; 8 by 6 gives 192 bytes. The colour
// arguments come in byte order, so red is the last one.
ScreenFrame bgra(std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  ScreenFrame f{PixelKind::kBgra, w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) f.bytes.insert(f.bytes.end(), {b, g, r, 255});
  return f;
}

RgbImage decode_event(const corvanta::testing::FakeApp::Event& e) {
  auto text = e.payload.get<std::string>();
  EXPECT_EQ(text.rfind("data:image/jpeg;base64,", 0), 0u);
  // The prefix checked above is 23 characters long, so the base64 text starts at index 23.
  auto bytes = base64_decode(std::string_view(text).substr(23));
  auto img = decode_jpeg_rgb(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  return img ? *img : RgbImage{};
}

TEST(ScreenConvert, BgraToRgbDropsAlphaAndTrailingBytes) {
  // Ten bytes hold two whole pixels: 1,2,3,4 turns into 3,2,1 and 5,6,7,8 into 7,6,5, while 9 and
  // 10 are too few for a third.
  EXPECT_EQ(platform::bgra_to_rgb({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
  EXPECT_TRUE(platform::bgra_to_rgb({1, 2, 3}).empty());
}

struct ScreenShare : ::testing::Test {
  ~ScreenShare() override {
    // The stop has to come first: without it a thread still fetching would not end, and the wait
    // below would run through its 5000 rounds.
    stop_screen_share(state);
    // Stopped threads belong to their joiners; wait until each has let go of the app.
    std::lock_guard l(backend->m);
    for (auto& c : backend->capturers)
      for (int i = 0; i < 5000 && !c->stopped; ++i) std::this_thread::sleep_for(1ms);
  }
  // The 20 ms fetch timeout bounds how long a thread without frames waits before it can look at
  // its stop flag again.
  Status start() { return start_screen_share_with(app, state, backend, 20ms); }
  corvanta::testing::FakeApp app;
  std::shared_ptr<FakeScreen> backend = std::make_shared<FakeScreen>();
  media::ScreenShareState state;
};

TEST_F(ScreenShare, FramesOfEachKind) {
  ASSERT_TRUE(start());
  auto cap = backend->wait_capturer(1);
  ASSERT_TRUE(cap);
  ::testing::internal::CaptureStderr();
  // 64 bytes is exactly what 4 by 4 pixels need at four bytes each, so only the kind can be the
  // reason for the drop.
  cap->feed(ScreenFrame{PixelKind::kOther, 4, 4, std::vector<std::uint8_t>(64, 9)});  // dropped quietly
  cap->feed(ScreenFrame{PixelKind::kBgra, 4, 4, std::vector<std::uint8_t>(60, 9)});   // too short: dropped
  // Unequal sides and one strong channel would reveal a swap of width and height or of blue and
  // red.
  cap->feed(bgra(8, 6, 0, 0, 250));
  ScreenFrame rgb{PixelKind::kRgb, 2, 2, {}};
  for (int i = 0; i < 4; ++i) rgb.bytes.insert(rgb.bytes.end(), {0, 250, 0});
  cap->feed(rgb);
  // The two unusable frames were queued first; had one gone out, events[0] would be 4 wide and not
  // 8.
  auto events = app.wait_events("screen-frame", 2, 5000);
  ASSERT_EQ(events.size(), 2u);
  auto red = decode_event(events[0]);
  EXPECT_EQ(red.width, 8u);
  EXPECT_EQ(red.height, 6u);
  // JPEG is lossy, so colours are compared with a tolerance of 8.
  EXPECT_NEAR(red.pixels[0], 250, 8);
  EXPECT_NEAR(red.pixels[2], 0, 8);
  auto green = decode_event(events[1]);
  EXPECT_EQ(green.width, 2u);
  EXPECT_NEAR(green.pixels[1], 250, 8);
  cap->close();  // the thread ends by itself: one line, then the capture is stopped
  for (int i = 0; i < 2000 && !cap->stopped; ++i) std::this_thread::sleep_for(1ms);
  // The exact match also shows that the two dropped frames printed nothing. It is read after the
  // wait for stopped, because the line is printed before the capture is stopped.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Screen capture frame error: queue closed\n");
  EXPECT_TRUE(cap->stopped);
}

TEST_F(ScreenShare, StopWithoutCaptureAndUnsupportedSystems) {
  // Stopping with nothing running, even twice, is allowed and still leaves the flag raised and the
  // slot empty.
  stop_screen_share(state);
  stop_screen_share(state);
  EXPECT_TRUE(state.stop_flag()->load());
  EXPECT_FALSE(*state.capture_thread.lock());

  // A live capture comes first, so the failing starts below also show what they do to one already
  // running.
  ASSERT_TRUE(start());
  auto running = backend->wait_capturer(1);
  struct Case {
    const char* what;
    std::function<Result<bool>()> answer;
  };
  // A plain no, an error and an exception must all end in the same error text; the exception may
  // not leave start().
  const Case cases[] = {
      {"no", [] { return Result<bool>(false); }},
      {"query error", [] { return Result<bool>(err("no display")); }},
      {"query throws", []() -> Result<bool> { throw std::runtime_error("boom"); }},
  };
  for (const auto& c : cases) {
    backend->supported_answer = c.answer;
    auto r = start();
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), "Screen capture is not supported on this platform") << c.what;
    EXPECT_TRUE(state.stop_flag()->load()) << c.what;
    EXPECT_FALSE(*state.capture_thread.lock()) << c.what;
  }
  // Polled, because the old thread may still be on its way out when start() has already answered.
  for (int i = 0; i < 2000 && !running->stopped; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(running->stopped) << "the capture that ran before was stopped all the same";
}

TEST_F(ScreenShare, BuildFailuresPrintOneLine) {
  struct Case {
    platform::ScreenBuildError error;
    const char* line;
  };
  const Case cases[] = {{platform::ScreenBuildError::kNotSupported, "Screen capture is not supported\n"},
                        {platform::ScreenBuildError::kPermissionDenied, "Screen capture permission not granted\n"}};
  for (const auto& c : cases) {
    backend->build_error = c.error;
    ::testing::internal::CaptureStderr();
    // Runs on the test thread itself. The flag is down, so it is the build error alone that makes
    // the call return.
    screen_capture_thread(ScreenCapture{&app, media::make_stop_flag(false), backend, 20ms});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
  EXPECT_TRUE(app.events().empty());
}

TEST_F(ScreenShare, RaisedFlagBeforeTheFirstFetch) {
  // With the flag already up, one capturer is still built, started and stopped, so every start has
  // its stop. The call runs on this thread, which is why capturers is read without the lock.
  screen_capture_thread(ScreenCapture{&app, media::make_stop_flag(true), backend, 20ms});
  ASSERT_EQ(backend->capturers.size(), 1u);
  EXPECT_TRUE(backend->capturers[0]->started);
  EXPECT_TRUE(backend->capturers[0]->stopped);
  EXPECT_TRUE(app.events().empty());
}

TEST_F(ScreenShare, RestartNeverRevivesAStoppedThread) {
  ASSERT_TRUE(start());
  auto first = backend->wait_capturer(1);
  // Frame width tells the threads apart: the first capture sends 4 by 4, the second 16 by 16.
  first->feed(bgra(4, 4, 0, 0, 0));
  ASSERT_EQ(app.wait_events("screen-frame", 1, 5000).size(), 1u);

  stop_screen_share(state);
  EXPECT_FALSE(*state.capture_thread.lock()) << "the slot is empty at once";
  ASSERT_TRUE(start());  // while the stopped thread may still wait in its fetch
  auto second = backend->wait_capturer(2);
  // Three frames, because a thread revived by the restart would send them all: 4 narrow events
  // with the one above, where at most 2 are accepted.
  for (int i = 0; i < 3; ++i) first->feed(bgra(4, 4, 0, 0, 0));
  second->feed(bgra(16, 16, 0, 0, 0));
  second->feed(bgra(16, 16, 0, 0, 0));
  std::size_t late = 0, current = 0;
  for (int i = 0; i < 5000 && current < 2; ++i) {
    std::this_thread::sleep_for(1ms);
    late = current = 0;
    for (auto& e : app.events()) (decode_event(e).width == 4 ? late : current) += 1;
  }
  for (int i = 0; i < 2000 && !first->stopped; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(first->stopped);
  // Counted afresh now that the first capture has stopped, since the loop may have ended before
  // its last event arrived.
  late = 0;
  for (auto& e : app.events()) late += decode_event(e).width == 4;
  EXPECT_LE(late, 2u) << "at most one late frame of the stopped thread after its first";
  EXPECT_EQ(current, 2u);
}

TEST_F(ScreenShare, FailedEmitIsReportedAndTheNextFrameGoesOut) {
  // Throws on the first emit and passes later ones on, so a single recorded event proves that the
  // thread outlived the failure.
  struct FlakyApp : corvanta::testing::FakeApp {
    int calls = 0;
    void emit_latest(const std::string& n, const shell::Json& p) override {
      if (++calls == 1) throw std::runtime_error("no window");
      FakeApp::emit_latest(n, p);
    }
  } flaky;
  auto flag = media::make_stop_flag(false);
  std::thread t(screen_capture_thread, ScreenCapture{&flaky, flag, backend, 20ms});
  auto cap = backend->wait_capturer(1);
  ::testing::internal::CaptureStderr();
  cap->feed(bgra(4, 4, 1, 2, 3));
  cap->feed(bgra(4, 4, 1, 2, 3));
  // Must not be an ASSERT: returning before the join would destroy a joinable std::thread, which
  // terminates the process.
  EXPECT_EQ(flaky.wait_events("screen-frame", 1, 5000).size(), 1u);
  flag->store(true);
  // Joined before the output is read and before flaky, which the thread points to, goes out of
  // scope.
  t.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to emit screen frame: no window\n");
}

TEST_F(ScreenShare, PoisonedHandleSlot) {
  try {
    // The guard is destroyed while the exception unwinds, and that is what poisons the slot.
    auto g = state.capture_thread.lock();
    throw std::runtime_error("poison");
  } catch (...) {
  }
  auto r = start();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
  // A null result means that no capturer appeared during the wait, which is accepted as well.
  auto cap = backend->wait_capturer(1);
  // The thread it started was stopped and joined before the answer.
  EXPECT_TRUE(cap == nullptr || cap->stopped);
  EXPECT_TRUE(state.stop_flag()->load());
  stop_screen_share(state);  // passes over the poisoned slot
}

// The end of the run waits for every screen thread, also one whose join went to a helper thread
// while it was still waiting for a frame.
TEST_F(ScreenShare, StopAndWaitOutlastsHandedOffThreads) {
  // With a 500 ms fetch the first thread is likely still waiting for a frame when the second start
  // replaces it.
  ASSERT_TRUE(start_screen_share_with(app, state, backend, 500ms));
  auto first = backend->wait_capturer(1);
  ASSERT_TRUE(first);
  ASSERT_TRUE(start_screen_share_with(app, state, backend, 500ms));  // hands the first one off
  auto second = backend->wait_capturer(2);
  ASSERT_TRUE(second);
  stop_screen_share_and_wait(state);
  // Not polled: both captures must have stopped by the time the call returns.
  EXPECT_TRUE(first->stopped);
  EXPECT_TRUE(second->stopped);
  EXPECT_TRUE(app.events().empty());
}

}  // namespace
}  // namespace corvanta::screen_share
