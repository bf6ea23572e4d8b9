// Camera commands over the scripted camera, the access gate of the camera list, the mode choice
// and the V4L2 backend on a machine without cameras.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "camera_fakes.h"
#include "media/camera_commands.h"
#include "media/frame_payload.h"
#include "support/fake_app.h"
#include "support/poison.h"

namespace corvanta::media {
namespace {

using namespace std::chrono_literals;
using platform::FrameFormat;

using corvanta::testing::poison;

// Camera 0 is solid red and camera 1 solid blue, so the payloads of two captures can be told
// apart. The destructor body runs before the members are destroyed, so the capture thread is
// stopped while the app, backend and state it works with still exist.
struct CameraCommands : ::testing::Test {
  CameraCommands() {
    backend->live[0] = testing::rgb_frame(4, 4, 250, 0, 0);
    backend->live[1] = testing::rgb_frame(4, 4, 0, 0, 250);
    deps = CameraDeps{backend, system_capture_clock(), 20ms};
  }
  ~CameraCommands() override { stop_camera(state); }

  // Waits for a frame in the slot (the thread stores before it emits).
  std::string wait_frame(std::size_t events_before) {
    // Callers pass the number of events seen so far, so the wait needs one event beyond that
    // count. The slot is read afterwards and may already hold a later frame than the one that
    // ended the wait. An empty string stands for "no frame", which callers test with empty().
    app.wait_events("camera-frame", events_before + 1, 5000);
    auto r = get_camera_frame(state);
    return r ? *r : std::string();
  }

  corvanta::testing::FakeApp app;
  std::shared_ptr<testing::ScriptedBackend> backend = std::make_shared<testing::ScriptedBackend>();
  CameraDeps deps;
  CameraState state;
};

TEST_F(CameraCommands, IdleAnswers) {
  // The second turn shows that stopping an idle state can be repeated: the flag stays raised and
  // the answers stay the same.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(stop_camera_checked(state));
    EXPECT_TRUE(state.stop_flag->load());
    auto frame = get_camera_frame(state);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error(), "No camera frame available");
  }
}

TEST_F(CameraCommands, StartHandsTheFixedRequestToTheBackend) {
  ASSERT_TRUE(start_camera_with(app, state, 0, deps));
  EXPECT_FALSE(state.stop_flag->load());
  // The backend records the request on the capture thread without a lock, so this join is also
  // what orders those writes before the reads below.
  stop_camera(state);  // the thread has created its camera by the time it is joined
  EXPECT_EQ(backend->last_accepted, (std::vector<FrameFormat>{FrameFormat::kMjpeg, FrameFormat::kYuyv, FrameFormat::kNv12,
                                                              FrameFormat::kRgb, FrameFormat::kBgr}));
  EXPECT_EQ(backend->last_request.width, 640u);
  EXPECT_EQ(backend->last_request.height, 480u);
  EXPECT_EQ(backend->last_request.fps, 15u);
  EXPECT_EQ(backend->last_request.format, FrameFormat::kMjpeg);
}

TEST_F(CameraCommands, FrameStaysUntilStopAndIsEmptiedByIt) {
  ASSERT_TRUE(start_camera_with(app, state, 0, deps));
  // Zero earlier events, so this returns after the first frame has been both stored and emitted.
  auto first = wait_frame(0);
  ASSERT_FALSE(first.empty());
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
  EXPECT_EQ(first.rfind(kFramePayloadPrefix, 0), 0u);
  ASSERT_TRUE(stop_camera_checked(state));
  EXPECT_TRUE(state.stop_flag->load());
  // The guard dereferences to an optional thread; an empty optional means the stop moved the
  // handle out instead of leaving a finished thread behind.
  EXPECT_FALSE(*state.capture_thread.lock()) << "joined and taken out";
  EXPECT_FALSE(get_camera_frame(state));
  // The live camera delivers about every 3 ms and the thread lets a frame through once 66 ms have
  // passed, so a thread that was still running would add an event within the 100 ms pause.
  auto events = app.events().size();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(app.events().size(), events) << "no frame after the stop returned";
}

TEST_F(CameraCommands, SecondStartNeverShowsTheFirstCapture) {
  ASSERT_TRUE(start_camera_with(app, state, 0, deps));
  auto red = wait_frame(0);
  ASSERT_FALSE(red.empty());
  // There is no stop in between: the second start has to end the first capture itself, including
  // emptying its frame slot.
  ASSERT_TRUE(start_camera_with(app, state, 1, deps));
  auto right_after = get_camera_frame(state);
  // An empty slot and an early blue frame are both fine here, since the new thread may or may not
  // have stored yet. A leftover red frame is the one forbidden result.
  if (right_after) EXPECT_NE(*right_after, red);
  // The events counted here include the red ones, so the wait ends only on an event that comes
  // after this point.
  auto blue = wait_frame(app.events().size());
  EXPECT_NE(blue, red);
  // The count rises in the camera's destructor. The second camera is still running, so exactly one
  // release can have happened.
  EXPECT_EQ(backend->log->released, 1) << "the first camera was released before the second start returned";
}

TEST_F(CameraCommands, ThreadThatEndedByItselfIsJoinedQuietly) {
  // Index 7 has no camera: the start succeeds and the thread ends with its line.
  ::testing::internal::CaptureStderr();
  // The camera is created on the capture thread, so a missing camera cannot fail the start; it
  // shows up only as a line on stderr.
  ASSERT_TRUE(start_camera_with(app, state, 7, deps));
  {
    // Joining here makes sure the error line is written before stderr is read back. The slot then
    // holds a default-constructed thread, which is not joinable: a plain join on it would throw,
    // yet the stop below has to succeed.
    auto handle = state.capture_thread.lock();
    ASSERT_TRUE(*handle);
    (*handle)->join();
    *handle = std::thread();  // an ended handle stays in the slot
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to create camera: no camera 7\n");
  EXPECT_FALSE(get_camera_frame(state));
  EXPECT_TRUE(stop_camera_checked(state));
}

TEST_F(CameraCommands, PoisonedFrameSlot) {
  ASSERT_TRUE(start_camera_with(app, state, 0, deps));
  // The returned frame is not needed; the wait makes sure a picture was stored, so the failing
  // read below is due to the poisoned lock and not to an empty slot.
  wait_frame(0);
  poison(*state.latest_frame);
  auto get = get_camera_frame(state);
  ASSERT_FALSE(get);
  EXPECT_EQ(get.error(), "poisoned lock: another task failed inside");

  // The stop still joins the thread before it fails at the frame slot.
  auto stop = stop_camera_checked(state);
  ASSERT_FALSE(stop);
  EXPECT_EQ(stop.error(), "poisoned lock: another task failed inside");
  EXPECT_FALSE(*state.capture_thread.lock());

  // The thread has been joined, so the read count stands still. If the failed start had launched a
  // thread, its camera would raise the count during the 30 ms pause below.
  auto reads = backend->log->reads;
  auto start = start_camera_with(app, state, 0, deps);
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error(), "poisoned lock: another task failed inside");
  // The failed start must leave the flag raised, as the stop did, and not lowered for a thread
  // that does not exist.
  EXPECT_TRUE(state.stop_flag->load());
  EXPECT_FALSE(*state.capture_thread.lock()) << "no thread started";
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(backend->log->reads, reads);
}

// When the handle cannot be reached, neither command can join the thread. Both still have to raise
// the stop flag, so that the capture ends by itself.
TEST_F(CameraCommands, PoisonedHandleSlot) {
  ASSERT_TRUE(start_camera_with(app, state, 0, deps));
  std::thread running;
  {
    auto handle = state.capture_thread.lock();
    // The test takes over the thread because the commands will not get past the poisoned slot. The
    // guard gives the optional and the optional gives the thread, hence two dereferences.
    running = std::move(**handle);
    // Moving the thread out leaves the optional engaged with an empty thread, so it is cleared
    // separately.
    handle->reset();
  }
  poison(state.capture_thread);
  // The stop comes first and raises the flag; the start after it must not leave the flag lowered
  // when it fails.
  for (auto* what : {"stop", "start"}) {
    auto r = std::string(what) == "stop" ? stop_camera_checked(state) : start_camera_with(app, state, 0, deps);
    ASSERT_FALSE(r) << what;
    EXPECT_EQ(r.error(), "poisoned lock: another task failed inside") << what;
    EXPECT_TRUE(state.stop_flag->load()) << what << ": the running thread is told to end";
  }
  running.join();  // ends on the raised flag
  // One release shows that the thread left its loop and destroyed its camera, and that the failed
  // start created no second one.
  EXPECT_EQ(backend->log->released, 1);
}

// Listing first posts a task to the app's main thread and goes on to the backend once that task
// has run. The blocks cover a task that runs at once, runs later, is dropped or cannot be posted,
// and then a backend that fails after the gate has opened.
TEST(CameraList, AccessGateAndListing) {
  auto backend = std::make_shared<testing::ScriptedBackend>();
  backend->listing = std::vector<platform::CameraEntry>{{"USB Cam", 0, "uvc", "/dev/video0"},
                                                        {"USB Cam", 1, "uvc", "/dev/video2"},
                                                        {"Bad \xFF name", 2, "uvc", "/dev/video4"}};
  {
    corvanta::testing::FakeApp inline_app(true);  // posted on the main thread: runs at once
    auto list = list_cameras_with(inline_app, *backend);
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].id, "0");
    EXPECT_EQ((*list)[1].id, "1");
    // Two cameras may share a name; the id, which is the index as text, keeps them apart.
    EXPECT_EQ((*list)[1].name, "USB Cam");
    // The byte FF cannot occur in UTF-8, so it is replaced by U+FFFD, whose encoding is EF BF BD.
    EXPECT_EQ((*list)[2].name, "Bad \xEF\xBF\xBD name");
    for (auto& d : *list) EXPECT_FALSE(d.is_default);
  }
  {
    // From another thread the grant waits for the main thread's loop.
    corvanta::testing::FakeApp queued(false);
    // Plays the main thread: it drains posted tasks until an event appears. The limit of 500 turns
    // of 2 ms ends it after about a second even without an event, so the join below returns.
    std::thread loop([&] {
      for (int i = 0; i < 500 && queued.events().empty(); ++i) {
        queued.drain();
        std::this_thread::sleep_for(2ms);
      }
    });
    auto list = list_cameras_with(queued, *backend);
    // Any event ends the loop above; its name does not matter.
    queued.emit("done", nullptr);
    loop.join();
    EXPECT_TRUE(list);
  }
  {
    // The shell drops the task without running it.
    struct DroppingApp : corvanta::testing::FakeApp {
      // The function object is destroyed on return without having been called. The caller has to
      // notice this and report it, not wait for a grant that cannot come.
      void post(std::function<void()>) override {}
    } dropping;
    auto list = list_cameras_with(dropping, *backend);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), "Camera permission request was cancelled");
  }
  {
    struct ClosedApp : corvanta::testing::FakeApp {
      // Here the post itself throws; the exception's text becomes the error of the list call.
      void post(std::function<void()>) override { throw std::runtime_error("event loop closed"); }
    } closed;
    auto list = list_cameras_with(closed, *backend);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), "event loop closed");
  }
  {
    corvanta::testing::FakeApp app;
    // The listing is a Result, so it can hold an error in place of the entries. The backend's text
    // must arrive unchanged.
    backend->listing = err("enumeration failed");
    auto list = list_cameras_with(app, *backend);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), "enumeration failed");
  }
}

// The request is 640x480 at 15 frames a second in MJPEG. Size is compared first, then rate, then
// format, and modes in formats outside the accepted list do not count at all.
TEST(CameraModeChoice, ClosestModeAmongAcceptedFormats) {
  const auto& accepted = accepted_camera_formats();
  const auto request = camera_mode_request();
  struct Case {
    const char* what;
    std::vector<platform::CameraMode> modes;
    // Empty when no mode may be chosen.
    std::optional<std::tuple<FrameFormat, std::uint32_t, std::uint32_t, double>> chosen;
  };
  // In "nearest size" 320x240 misses the request by 320 and 240 while 800x600 misses it by 160 and
  // 120, so the larger mode wins. In "list order after MJPEG" size and rate tie, and YUYV wins
  // because it stands before BGR in the accepted list, although the camera names it second.
  const Case cases[] = {
      {"no modes", {}, std::nullopt},
      {"grey only", {{FrameFormat::kGrey, 640, 480, {15}}}, std::nullopt},
      {"exact MJPEG among others",
       {{FrameFormat::kYuyv, 1280, 720, {30}}, {FrameFormat::kMjpeg, 640, 480, {30, 15}}},
       std::tuple{FrameFormat::kMjpeg, 640u, 480u, 15.0}},
      {"size before format",
       {{FrameFormat::kMjpeg, 1920, 1080, {15}}, {FrameFormat::kYuyv, 640, 480, {30}}},
       std::tuple{FrameFormat::kYuyv, 640u, 480u, 30.0}},
      {"rate before format",
       {{FrameFormat::kMjpeg, 640, 480, {60}}, {FrameFormat::kNv12, 640, 480, {15}}},
       std::tuple{FrameFormat::kNv12, 640u, 480u, 15.0}},
      {"MJPEG on a tie",
       {{FrameFormat::kBgr, 640, 480, {15}}, {FrameFormat::kMjpeg, 640, 480, {15}}},
       std::tuple{FrameFormat::kMjpeg, 640u, 480u, 15.0}},
      {"list order after MJPEG",
       {{FrameFormat::kBgr, 320, 240, {15}}, {FrameFormat::kYuyv, 320, 240, {15}}},
       std::tuple{FrameFormat::kYuyv, 320u, 240u, 15.0}},
      {"nearest size",
       {{FrameFormat::kMjpeg, 320, 240, {15}}, {FrameFormat::kMjpeg, 800, 600, {15}}},
       std::tuple{FrameFormat::kMjpeg, 800u, 600u, 15.0}},
  };
  for (const auto& c : cases) {
    auto got = platform::choose_camera_mode(c.modes, request, accepted);
    ASSERT_EQ(got.has_value(), c.chosen.has_value()) << c.what;
    // The assertion above has shown both sides to be equally empty or filled, so past this line
    // the expected tuple can be dereferenced.
    if (!got) continue;
    auto [format, w, h, fps] = *c.chosen;
    EXPECT_EQ(got->format, format) << c.what;
    EXPECT_EQ(got->width, w) << c.what;
    EXPECT_EQ(got->height, h) << c.what;
    // The rate is one of the listed values and not a computed one, so exact comparison of doubles
    // works.
    EXPECT_EQ(got->fps, fps) << c.what;
  }
}

TEST(CameraV4l2, NoVideoNodesIsAnEmptyList) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("corvanta-v4l2-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The backend looks for nodes in the given directory, which lets the test control what it finds.
  auto backend = platform::v4l2_camera_backend(dir.string());
  auto list = backend->list();
  ASSERT_TRUE(list) << list.error();
  EXPECT_TRUE(list->empty());
  auto cam = backend->create(0, camera_mode_request(), accepted_camera_formats());
  ASSERT_FALSE(cam);
  EXPECT_EQ(cam.error(), "No camera at index 0 (0 found)");

  // A node that is no video device fails the whole enumeration with its error text.
  { std::ofstream(dir / "video0") << "x"; }
  // The error below names video0 alone; a name with anything after the digits is passed over.
  std::filesystem::create_directories(dir / "video1x");  // not a video node name
  auto bad = backend->list();
  ASSERT_FALSE(bad);
  // An ioctl on a regular file fails with ENOTTY, and this is the C library's text for it.
  EXPECT_EQ(bad.error(), "Failed to query " + (dir / "video0").string() + ": Inappropriate ioctl for device");
  std::filesystem::remove_all(dir);
}

TEST(CameraV4l2, SystemListOnThisMachine) {
  bool any_node = false;
  // Real cameras would make the result depend on the hardware, so the test is skipped when any
  // name under /dev starts with "video".
  for (auto& e : std::filesystem::directory_iterator("/dev"))
    if (e.path().filename().string().rfind("video", 0) == 0) any_node = true;
  if (any_node) GTEST_SKIP() << "this machine has video nodes";
  corvanta::testing::FakeApp app;
  auto list = list_cameras(app);
  ASSERT_TRUE(list) << list.error();
  EXPECT_TRUE(list->empty());
}

}  // namespace
}  // namespace corvanta::media
