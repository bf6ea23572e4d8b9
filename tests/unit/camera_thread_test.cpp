// The camera capture thread against a scripted camera and a manual clock.
#include <gtest/gtest.h>

#include <stdexcept>

#include "camera_fakes.h"
#include "common/base64.h"
#include "media/camera_thread.h"
#include "media/frame_payload.h"
#include "support/fake_app.h"

namespace corvanta::media {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::mjpeg_frame;
using testing::rgb_frame;
using testing::ScriptedBackend;
using testing::ScriptedRead;

// The shell as the thread sees it: records when each frame was emitted, can take time per emit
// (the work on a frame), fail an emit, or raise the stop flag.
class ClockedApp : public corvanta::testing::FakeApp {
 public:
  // The clock must be the one the scripted camera uses, or the recorded times would not match the
  // script.
  explicit ClockedApp(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}
  void emit_latest(const std::string& event, const shell::Json& payload) override {
    // Taken before the work is added, so this is the time the emit began. Attempts that fail below
    // are recorded too.
    emitted_at.push_back(clock_->now() - clock_->start());
    clock_->advance(work);
    int n = static_cast<int>(emitted_at.size());
    // n counts from 1, so the default of -1 matches no emit. Raising the flag does not cut this
    // emit short.
    if (n == stop_after && stop_flag) stop_flag->store(true);
    // Thrown before the base class records the event, so a failed emit is in emitted_at but not in
    // events().
    if (n == fail_emit) throw std::runtime_error("window gone");
    FakeApp::emit_latest(event, payload);
  }
  std::vector<std::chrono::nanoseconds> emitted_at;
  std::chrono::nanoseconds work{0};
  int fail_emit = -1;
  int stop_after = -1;
  StopFlag stop_flag;

 private:
  std::shared_ptr<ManualClock> clock_;
};

// What one run left behind: emitted_at holds emit attempts, payloads holds the ones that
// succeeded, and slot is empty if no image was stored.
struct Run {
  std::vector<std::chrono::nanoseconds> emitted_at;
  std::vector<std::string> payloads;
  std::string stderr_text;
  std::optional<std::vector<std::uint8_t>> slot;
  std::shared_ptr<testing::ScriptedCamera::Log> log;
};

// The defaults describe an undisturbed run that ends when the script does.
struct Options {
  std::chrono::nanoseconds work{0};
  int fail_emit = -1;
  int stop_after = -1;
  bool poison_slot = false;
  std::string open_error;
  std::uint32_t index = 0;
};

// Calls the thread function directly on the test's own thread, so everything is finished when it
// returns. It returns because the script runs out, the camera cannot be created or opened, or the
// stop flag is raised.
Run run_thread(std::deque<ScriptedRead> script, const Options& o = {}) {
  auto clock = std::make_shared<ManualClock>();
  auto backend = std::make_shared<ScriptedBackend>();
  backend->clock = clock;
  // The script belongs to index 0; any other index in the options makes creation fail.
  backend->scripts[0] = std::move(script);
  backend->open_error = o.open_error;
  ClockedApp app(clock);
  app.work = o.work;
  app.fail_emit = o.fail_emit;
  app.stop_after = o.stop_after;
  auto flag = make_stop_flag(false);
  app.stop_flag = flag;
  auto slot = std::make_shared<FrameSlot>();
  // Bytes are stored first so that a later overwrite would show. The exception then unwinds while
  // the guard is held, and this marks the lock as poisoned.
  if (o.poison_slot) {
    *slot->lock() = std::vector<std::uint8_t>{1, 2, 3};
    try {
      auto g = slot->lock();
      throw std::runtime_error("poison");
    } catch (...) {
    }
  }
  ::testing::internal::CaptureStderr();
  camera_capture_thread(CameraCapture{&app, o.index, {}, {}, flag, slot, backend, clock});
  Run r;
  r.stderr_text = ::testing::internal::GetCapturedStderr();
  r.emitted_at = app.emitted_at;
  for (auto& e : app.events()) {
    EXPECT_EQ(e.name, "camera-frame");
    r.payloads.push_back(e.payload.get<std::string>());
  }
  // The slot's content can still be reached through a poisoned lock, which is how the poisoning
  // test sees its three bytes again.
  r.slot = *slot->lock();
  r.log = backend->log;
  return r;
}

ScriptedRead good(std::chrono::nanoseconds at) { return {at, rgb_frame(4, 4, 200, 10, 10), {}}; }
// Three bytes that are no JPEG: decoding them would leave a line on stderr, so a silent run proves
// the frame was dropped before decoding.
ScriptedRead garbage(std::chrono::nanoseconds at) {
  return {at, platform::CameraFrame{4, 4, platform::FrameFormat::kMjpeg, {1, 2, 3}}, {}};
}

TEST(CameraThread, FramesWithinTheIntervalAreDroppedUndecoded) {
  std::deque<ScriptedRead> script{good(0ms)};
  // Six undecodable frames fall at 10 to 60 ms, all inside the 66 ms that must pass after the
  // frame at 0. The one at 70 ms is the next to be accepted.
  for (int t = 10; t <= 60; t += 10) script.push_back(garbage(std::chrono::milliseconds(t)));
  script.push_back(good(70ms));
  auto r = run_thread(script);
  EXPECT_EQ(r.emitted_at, (std::vector<std::chrono::nanoseconds>{0ms, 70ms})) << "first frame at once";
  EXPECT_EQ(r.stderr_text, "Failed to capture camera frame: end of script\n") << "dropped frames are never decoded";
}

TEST(CameraThread, IntervalBoundary) {
  // After the accepted frame at 0 the thread pauses 1 ms, so the next read can be at any gap.
  struct Case {
    std::chrono::nanoseconds gap;
    std::size_t emitted;
  };
  // The boundary belongs to the accepted side: 66 ms gives a second frame, 65.9 ms does not.
  const Case cases[] = {{66ms, 2}, {65900us, 1}, {1ms, 1}, {200ms, 2}};
  for (const auto& c : cases) {
    auto r = run_thread({good(0ms), good(c.gap)});
    EXPECT_EQ(r.emitted_at.size(), c.emitted) << c.gap.count();
  }
}

// The interval counts from the end of the work on a frame. With 1 ms of work the second frame, at
// 66.7 ms, comes 65.7 ms after that end and is dropped; the third, at 133.3 ms, is taken. With 60
// ms of work the gaps are 6.7 and 73.3 ms, with the same outcome. Ten frames thus give five.
TEST(CameraThread, FifteenFramesASecondGiveEveryOtherFrame) {
  for (auto work : {1ms, 30ms, 60ms}) {
    std::deque<ScriptedRead> script;
    for (int i = 0; i < 10; ++i) script.push_back(good(std::chrono::nanoseconds(i * 66'666'667LL)));
    auto r = run_thread(script, Options{.work = work});
    EXPECT_EQ(r.emitted_at.size(), 5u) << "work " << work.count();
    // Emit times are taken before the work, so the work is subtracted to get the pause between
    // frames.
    for (std::size_t i = 1; i < r.emitted_at.size(); ++i) EXPECT_GE(r.emitted_at[i] - r.emitted_at[i - 1] - work, 66ms);
  }
}

TEST(CameraThread, FailedDecodeOrEncodeDoesNotHoldBackTheNextFrame) {
  struct Case {
    const char* what;
    ScriptedRead bad;
    const char* line;
  };
  // A null line means the failure is silent: a picture of zero size cannot be encoded and is
  // skipped without a message.
  const Case cases[] = {
      {"decode", garbage(70ms), "Failed to decode camera frame: "},
      {"encode (zero size)", {70ms, platform::CameraFrame{0, 0, platform::FrameFormat::kRgb, {}}, {}}, nullptr},
  };
  for (const auto& c : cases) {
    // The bad frame at 70 ms is past the interval and gets processed. Had it restarted the
    // interval, the good frame read at 71 ms would be dropped.
    auto r = run_thread({good(0ms), c.bad, good(70500us)});
    // The bad frame costs its 1 ms pause; the next frame is accepted as soon as it is read.
    EXPECT_EQ(r.emitted_at, (std::vector<std::chrono::nanoseconds>{0ms, 71ms})) << c.what;
    std::string expected_tail = "Failed to capture camera frame: end of script\n";
    if (c.line) {
      EXPECT_EQ(r.stderr_text.rfind(c.line, 0), 0u) << c.what << ": " << r.stderr_text;
      // Two lines: the decode failure and the end of the script.
      EXPECT_EQ(std::count(r.stderr_text.begin(), r.stderr_text.end(), '\n'), 2) << c.what;
    } else {
      EXPECT_EQ(r.stderr_text, expected_tail) << c.what;
    }
  }
}

TEST(CameraThread, EachFormatBecomesTheSamePicture) {
  // Red-ish in every format: RGB, BGR, MJPEG, YUYV (81,90,240 is pure red) and NV12.
  const std::array<std::uint8_t, 3> red{255, 0, 0};
  // Four bytes (Y, U, Y, V) describe two pixels, so the 8 pixels of 4x2 take four groups.
  platform::CameraFrame yuyv{4, 2, platform::FrameFormat::kYuyv, {}};
  for (int i = 0; i < 4; ++i) yuyv.bytes.insert(yuyv.bytes.end(), {81, 90, 81, 240});
  // Eight luma bytes, one a pixel, followed by one U and V pair for each 2x2 block, which makes
  // two pairs for 4x2.
  platform::CameraFrame nv12{4, 2, platform::FrameFormat::kNv12, std::vector<std::uint8_t>(8, 81)};
  nv12.bytes.insert(nv12.bytes.end(), {90, 240, 90, 240});
  // The bytes 0, 0, 255 are blue in RGB order; relabelled as BGR the same bytes mean red.
  auto bgr = rgb_frame(4, 2, 0, 0, 255);
  bgr.format = platform::FrameFormat::kBgr;
  const platform::CameraFrame frames[] = {rgb_frame(4, 2, 255, 0, 0), bgr, mjpeg_frame(4, 2, 255, 0, 0), yuyv, nv12};
  for (const auto& f : frames) {
    auto r = run_thread({{0ms, f, {}}});
    ASSERT_EQ(r.payloads.size(), 1u) << platform::frame_format_name(f.format);
    ASSERT_TRUE(r.slot);
    EXPECT_EQ(r.payloads[0], make_frame_payload(*r.slot)) << "slot and event hold the same image";
    // The base64 data starts after the 23 characters of the payload's prefix.
    auto jpeg = base64_decode(std::string_view(r.payloads[0]).substr(23));
    ASSERT_TRUE(jpeg);
    auto img = decode_jpeg_rgb(std::vector<std::uint8_t>(jpeg->begin(), jpeg->end()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4u);
    EXPECT_EQ(img->height, 2u);
    // The first pixel is enough for a solid picture. The tolerance covers the rounding of the
    // colour conversion and the loss in JPEG.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(img->pixels[k], red[k], 12) << platform::frame_format_name(f.format) << " channel " << k;
  }
}

// A slot that cannot be locked costs the stored image but not the event, so both frames are still
// emitted.
TEST(CameraThread, PoisonedSlotKeepsItsImageWhileEventsGoOn) {
  auto r = run_thread({good(0ms), good(100ms)}, Options{.poison_slot = true});
  EXPECT_EQ(r.emitted_at.size(), 2u);
  EXPECT_EQ(r.slot, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(CameraThread, FailedEmitIsReportedAndCaptureGoesOn) {
  // The first emit throws and the second succeeds, hence two attempts but one payload.
  auto r = run_thread({good(0ms), good(100ms)}, Options{.fail_emit = 1});
  EXPECT_EQ(r.emitted_at.size(), 2u);
  EXPECT_EQ(r.payloads.size(), 1u);
  EXPECT_EQ(r.stderr_text, "Failed to emit camera frame: window gone\nFailed to capture camera frame: end of script\n");
  EXPECT_TRUE(r.slot) << "the image was stored before the emit";
}

TEST(CameraThread, EndingsAndTheirLines) {
  {
    auto r = run_thread({}, Options{.index = 5});
    EXPECT_EQ(r.stderr_text, "Failed to create camera: no camera 5\n");
    EXPECT_TRUE(r.payloads.empty());
    EXPECT_FALSE(r.slot);
  }
  {
    // A stream that did not open is not stopped or read, but its camera is still released.
    auto r = run_thread({good(0ms)}, Options{.open_error = "device busy"});
    EXPECT_EQ(r.stderr_text, "Failed to open camera stream: device busy\n");
    EXPECT_EQ(r.log->released, 1);
    EXPECT_EQ(r.log->stopped, 0);
    EXPECT_EQ(r.log->reads, 0);
  }
  {
    // A failed read ends the loop through the normal way out: the stream is stopped once, then the
    // camera is released.
    auto r = run_thread({good(0ms), {100ms, {}, "unplugged"}});
    EXPECT_EQ(r.stderr_text, "Failed to capture camera frame: unplugged\n");
    EXPECT_EQ(r.payloads.size(), 1u);
    EXPECT_TRUE(r.slot) << "the last image stays";
    EXPECT_EQ(r.log->stopped, 1);
    EXPECT_EQ(r.log->released, 1);
  }
}

// The flag goes up during the first emit. It is looked at before the next read, so one read is all
// there is, and a requested stop leaves no line on stderr.
TEST(CameraThread, StopSeenAtTheNextTurn) {
  auto r = run_thread({good(0ms), good(100ms), good(200ms)}, Options{.stop_after = 1});
  EXPECT_EQ(r.payloads.size(), 1u) << "the frame in hand is still stored and emitted";
  EXPECT_EQ(r.log->reads, 1);
  EXPECT_EQ(r.log->stopped, 1);
  EXPECT_EQ(r.stderr_text, "");
}

}  // namespace
}  // namespace corvanta::media
