// Screen capture of the real X display (Xvfb in tools/with-test-env.sh).
#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/jpeg.h"
#include "screen_share/screen_share.h"
#include "support/fake_app.h"

// Xlib after our headers: it defines Status and friends as macros.
#include <X11/Xlib.h>

namespace corvanta::screen_share {
namespace {

using namespace std::chrono_literals;

// Four coloured quadrants over the whole screen, drawn by a client of its own.
class Pattern {
 public:
  // Without a display dpy_ stays null, ok() returns false and the destructor does nothing.
  Pattern() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    int s = DefaultScreen(dpy_);
    w_ = DisplayWidth(dpy_, s);
    h_ = DisplayHeight(dpy_, s);
    XSetWindowAttributes a{};
    // Keeps a window manager from moving, resizing or decorating the window, so it covers the
    // screen exactly.
    a.override_redirect = True;
    a.background_pixel = 0;
    win_ = XCreateWindow(dpy_, RootWindow(dpy_, s), 0, 0, w_, h_, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &a);
    // Selected before mapping, so the Expose event cannot be missed. Drawing waits for that event
    // because what is drawn into a window that is not yet viewable may be lost.
    XSelectInput(dpy_, win_, ExposureMask);
    XMapRaised(dpy_, win_);
    XEvent e;
    XWindowEvent(dpy_, win_, ExposureMask, &e);
    GC gc = XCreateGC(dpy_, win_, 0, nullptr);
    const unsigned long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int q = 0; q < 4; ++q) {
      XSetForeground(dpy_, gc, colours[q]);
      // q % 2 picks the column and q / 2 the row. On a 1280x800 screen q = 3 gives the origin
      // (640, 400) and a size of 640x400.
      XFillRectangle(dpy_, win_, gc, (q % 2) * w_ / 2, (q / 2) * h_ / 2, w_ / 2, h_ / 2);
    }
    XFreeGC(dpy_, gc);
    // Puts the pointer at a known place, the centre of the red quadrant, where the cursor check
    // looks for it.
    XWarpPointer(dpy_, None, RootWindow(dpy_, s), 0, 0, 0, 0, w_ / 4, h_ / 4);
    // Xlib buffers requests. The sync makes the server finish the drawing before a capture looks
    // at the screen.
    XSync(dpy_, False);
  }
  ~Pattern() {
    if (!dpy_) return;
    XDestroyWindow(dpy_, win_);
    XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }
  int w_ = 0, h_ = 0;

 private:
  Display* dpy_ = nullptr;
  ::Window win_ = 0;
};

// Skips the first 23 characters of the payload and decodes the rest as base64 and then as JPEG. If
// either step fails the result is a default-constructed image; a payload shorter than 23
// characters makes substr throw.
RgbImage decode_event(const corvanta::testing::FakeApp::Event& e) {
  auto text = e.payload.get<std::string>();
  auto bytes = base64_decode(std::string_view(text).substr(23));
  if (!bytes) return {};
  auto img = decode_jpeg_rgb(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  return img ? *img : RgbImage{};
}

// A fixed pause, not a join: it gives stopped capture threads time to end before the test goes on.
void wait_for_joiners() { std::this_thread::sleep_for(500ms); }

TEST(ScreenX11, CapturesThePrimaryOutputWithTheCursor) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  Pattern pattern;
  ASSERT_TRUE(pattern.ok());
  corvanta::testing::FakeApp app;
  media::ScreenShareState state;
  ASSERT_TRUE(start_screen_share(app, state));
  auto events = app.wait_events("screen-frame", 2, 10000);
  stop_screen_share(state);
  wait_for_joiners();
  ASSERT_GE(events.size(), 2u);
  auto img = decode_event(events.back());
  ASSERT_EQ(img.width, std::uint32_t(pattern.w_));
  ASSERT_EQ(img.height, std::uint32_t(pattern.h_));
  // Rows lie one after another with three bytes a pixel, so in an image 100 wide the pixel (2, 1)
  // starts at byte 306.
  auto px = [&](int x, int y) { return &img.pixels[(std::size_t(y) * img.width + x) * 3]; };
  const int expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int q = 0; q < 4; ++q) {
    // Sample away from the cursor (which sits at the centre of the first quadrant).
    int x = (q % 2) * pattern.w_ / 2 + pattern.w_ / 8, y = (q / 2) * pattern.h_ / 2 + pattern.h_ / 8;
    // JPEG is lossy, so each channel may be off by up to 16.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px(x, y)[k], expected[q][k], 16) << "quadrant " << q << " channel " << k;
  }
  // The cursor is drawn in: some pixel near the pointer is not the quadrant's red.
  int differing = 0;
  for (int dy = -20; dy <= 20; ++dy)
    for (int dx = -20; dx <= 20; ++dx) {
      auto* p = px(pattern.w_ / 4 + dx, pattern.h_ / 4 + dy);
      // Adds one for each pixel far enough from red. Pure red sums to 0, black to 255 and white to
      // 510, so the limit of 120 ignores compression noise while black or white cursor pixels
      // count.
      differing += std::abs(p[0] - 255) + p[1] + p[2] > 120;
    }
  EXPECT_GT(differing, 10);
}

TEST(ScreenX11, WithoutADisplayCaptureIsNotSupported) {
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer. Afterwards display serves just to
  // tell whether the variable was set.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  corvanta::testing::FakeApp app;
  media::ScreenShareState state;
  auto r = start_screen_share(app, state);
  // Restored ahead of the assertions, since a failing ASSERT returns at once and would leave later
  // tests without a display.
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Screen capture is not supported on this platform");
  EXPECT_FALSE(*state.capture_thread.lock());
}

TEST(ScreenX11, QuickStopsAndStartsLeaveNoCaptureRunning) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  corvanta::testing::FakeApp app;
  media::ScreenShareState state;
  // Even rounds stop the capture and odd ones leave it running, so round 2 starts on top of the
  // one from round 1. The pause in every third round lets some captures get going while others are
  // stopped or replaced at once.
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(start_screen_share(app, state));
    if (i % 3 == 0) std::this_thread::sleep_for(30ms);
    if (i % 2 == 0) stop_screen_share(state);
  }
  ASSERT_TRUE(start_screen_share(app, state));
  EXPECT_GE(app.wait_events("screen-frame", 1, 10000).size(), 1u);
  stop_screen_share(state);
  wait_for_joiners();
  // With every capture ended the event count must stand still; a leftover thread would keep adding
  // frames during the next 300 ms.
  auto settled = app.events().size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app.events().size(), settled) << "every capture thread has ended";
}

}  // namespace
}  // namespace corvanta::screen_share
