// Screen capture on X11: the primary output's area of the root window, grabbed through MIT-SHM
// about 15 times a second by a producer thread, with the cursor drawn in from XFixes.
// Our headers come first: Xlib defines names such as Status as macros.
#include "platform/screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// The X server fills the shared image behind ThreadSanitizer's back, and the sanitizer does not see
// shmat either: a segment mapped where another thread's freed memory once was still carries that
// thread's old accesses, and a read of the image was reported as a race with them. Reads of the
// image are left out of its checks.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
// Begin and end must be paired on the same thread around the read; in builds without the sanitizer
// both expand to nothing.
#define CORVANTA_UNCHECKED_READS_BEGIN() AnnotateIgnoreReadsBegin(__FILE__, __LINE__)
#define CORVANTA_UNCHECKED_READS_END() AnnotateIgnoreReadsEnd(__FILE__, __LINE__)
#else
#define CORVANTA_UNCHECKED_READS_BEGIN() ((void)0)
#define CORVANTA_UNCHECKED_READS_END() ((void)0)
#endif

namespace corvanta::platform {

// Takes over the buffer, reverses the colour order and drops the fourth byte: 10 20 30 255 becomes
// 30 20 10. An incomplete pixel at the end is ignored, so 10 input bytes give 6 output bytes.
std::vector<std::uint8_t> bgra_to_rgb(std::vector<std::uint8_t>&& bgra) {
  std::vector<std::uint8_t> in = std::move(bgra);
  std::vector<std::uint8_t> out(in.size() / 4 * 3);
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
    *o++ = in[i + 2];
    *o++ = in[i + 1];
    *o++ = in[i];
  }
  return out;
}

namespace {

// X errors on our own connections are recorded instead of ending the process; errors on any other
// connection go to the handler that was installed before.
XErrorHandler g_previous_handler = nullptr;
std::mutex g_displays_mutex;
// The flags are borrowed from the capturers, so an entry must be removed before its capturer goes
// away. g_displays_mutex guards the list.
std::vector<std::pair<Display*, std::atomic<bool>*>> g_displays;

// Xlib calls this for the whole process. The lock covers only the lookup and is released before
// the previous handler runs, so that handler is free to take its time or cause further calls here.
int on_x_error(Display* dpy, XErrorEvent* event) {
  {
    std::lock_guard l(g_displays_mutex);
    for (auto& [d, flag] : g_displays)
      if (d == dpy) {
        flag->store(true);
        return 0;
      }
  }
  return g_previous_handler ? g_previous_handler(dpy, event) : 0;
}

void watch_errors(Display* dpy, std::atomic<bool>* flag) {
  static std::once_flag once;
  // Installed once: a second XSetErrorHandler call would return on_x_error itself as the previous
  // handler, and foreign errors would then recurse without end.
  std::call_once(once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
  std::lock_guard l(g_displays_mutex);
  g_displays.emplace_back(dpy, flag);
}

void unwatch_errors(Display* dpy) {
  std::lock_guard l(g_displays_mutex);
  // A stale entry could match a later connection that Xlib allocates at the same address, and
  // would write to a flag that no longer exists.
  std::erase_if(g_displays, [dpy](auto& e) { return e.first == dpy; });
}

struct Area {
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
};

// The primary output, else the output holding the point (0, 0), else the whole root window.
Area primary_area(Display* dpy, Window root) {
  XWindowAttributes attrs{};
  XGetWindowAttributes(dpy, root, &attrs);
  Area whole{0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height)};
  int ev = 0, er = 0;
  if (!XRRQueryExtension(dpy, &ev, &er)) return whole;
  // The "Current" variant returns the configuration the server already knows instead of probing
  // the hardware for changes, which can be slow.
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
  if (!res) return whole;
  std::optional<Area> found;
  // Gives nothing for an output that is not driven by a CRTC or for a CRTC that is switched off,
  // so the search moves on to the next candidate.
  auto crtc_area = [&](RRCrtc crtc) -> std::optional<Area> {
    if (!crtc) return std::nullopt;
    XRRCrtcInfo* ci = XRRGetCrtcInfo(dpy, res, crtc);
    if (!ci) return std::nullopt;
    std::optional<Area> a;
    if (ci->width && ci->height) a = Area{ci->x, ci->y, ci->width, ci->height};
    XRRFreeCrtcInfo(ci);
    return a;
  };
  if (RROutput primary = XRRGetOutputPrimary(dpy, root)) {
    if (XRROutputInfo* oi = XRRGetOutputInfo(dpy, res, primary)) {
      found = crtc_area(oi->crtc);
      XRRFreeOutputInfo(oi);
    }
  }
  for (int i = 0; !found && i < res->ncrtc; ++i) {
    auto a = crtc_area(res->crtcs[i]);
    // The right and bottom edges are exclusive: a 1920 wide CRTC at x = 0 covers the origin, while
    // one at x = 1920 does not.
    if (a && a->x <= 0 && a->y <= 0 && a->x + int(a->w) > 0 && a->y + int(a->h) > 0) found = a;
  }
  XRRFreeScreenResources(res);
  if (!found) return whole;
  // Keep the area inside the root window so a grab can never ask for pixels outside it.
  Area a = *found;
  // The negative checks must come first, because the sums mix int with unsigned and a negative x
  // would wrap. An area of 1920 at x = 1920 just fits a root 3840 wide.
  if (a.x < 0 || a.y < 0 || a.x + a.w > whole.w || a.y + a.h > whole.h) return whole;
  return a;
}

// Hands frames from the producer thread to the consumer, with m_ guarding both the frames and the
// closing reason.
class FrameQueue {
 public:
  // At most two frames wait: when the consumer falls behind, the oldest is dropped.
  void push(ScreenFrame f) {
    std::lock_guard l(m_);
    if (q_.size() >= 2) q_.pop_front();
    q_.push_back(std::move(f));
    cv_.notify_all();
  }
  void close(std::string why) {
    std::lock_guard l(m_);
    // The first reason stays, so a grab failure is still reported after stop() closes the queue
    // again.
    if (!closed_) closed_ = std::move(why);
    cv_.notify_all();
  }
  // Waiting frames are delivered before the closing reason is returned as an error. An empty
  // optional means the timeout passed with the queue still open.
  Result<std::optional<ScreenFrame>> pop(std::chrono::milliseconds timeout) {
    std::unique_lock l(m_);
    cv_.wait_for(l, timeout, [&] { return !q_.empty() || closed_; });
    if (!q_.empty()) {
      ScreenFrame f = std::move(q_.front());
      q_.pop_front();
      return std::optional<ScreenFrame>(std::move(f));
    }
    if (closed_) return err(*closed_);
    return std::optional<ScreenFrame>();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<ScreenFrame> q_;
  std::optional<std::string> closed_;
};

// Owns the X connection. Between start() and the join in stop() only the producer thread uses it;
// next_frame touches nothing but the queue, so no locking of Xlib is needed here.
class X11Capturer : public ScreenCapturer {
 public:
  X11Capturer(Display* dpy, Area area, bool cursor, unsigned fps)
      : dpy_(dpy), root_(DefaultRootWindow(dpy)), area_(area), fps_(fps ? fps : 15) {
    watch_errors(dpy_, &x_error_);
    int ev = 0, er = 0;
    cursor_ = cursor && XFixesQueryExtension(dpy_, &ev, &er);
  }

  ~X11Capturer() override {
    // The thread must be joined before the connection it uses is closed.
    stop();
    unwatch_errors(dpy_);
    XCloseDisplay(dpy_);
  }

  void start() override {
    if (producer_.joinable()) return;
    stopping_ = false;
    producer_ = std::thread([this] { produce(); });
  }

  Result<std::optional<ScreenFrame>> next_frame(std::chrono::milliseconds timeout) override { return queue_.pop(timeout); }

  // The flag is set before the join, or the producer would not leave its loop. Closing the queue
  // afterwards wakes a consumer still waiting in next_frame, even if start() was never called.
  void stop() override {
    stopping_ = true;
    if (producer_.joinable()) producer_.join();
    queue_.close("the screen capture was stopped");
  }

 private:
  // Body of the producer thread. A failure closes the queue with its reason, which next_frame
  // returns once the waiting frames are taken.
  void produce() {
    XShmSegmentInfo shm{};
    shm.shmid = -1;
    int screen = DefaultScreen(dpy_);
    // Created without pixel memory: the image supplies the row stride needed to size the segment,
    // which is attached as its data afterwards.
    XImage* image = XShmCreateImage(dpy_, DefaultVisual(dpy_, screen), DefaultDepth(dpy_, screen), ZPixmap, nullptr, &shm,
                                    area_.w, area_.h);
    if (!image) return queue_.close("Failed to create the shared screen image");
    shm.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
      XDestroyImage(image);
      return queue_.close(std::string("Failed to allocate shared memory: ") + std::strerror(errno));
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    bool attached = shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &shm);
    // XShmAttach has no reply, so a refusal arrives later as an X error. The round trip brings it
    // into x_error_ and also makes sure the server has attached before the segment is marked for
    // removal.
    XSync(dpy_, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (!attached || x_error_) {
      if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
      // XDestroyImage frees the data pointer with free(), which must not happen to shared memory.
      image->data = nullptr;
      XDestroyImage(image);
      return queue_.close("Failed to attach shared memory to the X server");
    }

    // At 15 frames a second this is 66,666,666 ns.
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / fps_);
    auto next = std::chrono::steady_clock::now();
    while (!stopping_) {
      // x_error_ is never cleared, so an error raised while fetching the previous frame's cursor
      // also ends the capture here.
      if (!XShmGetImage(dpy_, root_, image, area_.x, area_.y, AllPlanes) || x_error_) {
        queue_.close("Failed to grab the screen");
        break;
      }
      ScreenFrame frame = to_bgra(image);
      if (cursor_) draw_cursor(frame);
      queue_.push(std::move(frame));
      // Counting from the last deadline rather than from now keeps the time spent grabbing from
      // stretching the interval.
      next += interval;
      auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;  // behind: do not try to catch up
      // Sleeping in slices of at most 20 ms lets stop() end the thread promptly even at a low
      // frame rate.
      while (!stopping_ && std::chrono::steady_clock::now() < next)
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(next - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    }
    XShmDetach(dpy_, &shm);
    // Waits until the server has handled the detach before this side unmaps the segment.
    XSync(dpy_, False);
    shmdt(shm.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
  }

  // Copies the pixels into the frame's own memory, since the next grab overwrites the shared image
  // while earlier frames may still be queued.
  ScreenFrame to_bgra(XImage* image) const {
    ScreenFrame f;
    f.kind = PixelKind::kBgra;
    f.width = area_.w;
    f.height = area_.h;
    f.bytes.resize(std::size_t(area_.w) * area_.h * 4);
    // True when the image already lies in memory as B, G, R and a fourth byte, so whole rows can
    // be copied. Other layouts go through XGetPixel, one pixel at a time.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (unsigned y = 0; y < area_.h; ++y) {
      std::uint8_t* out = f.bytes.data() + std::size_t(y) * area_.w * 4;
      if (direct) {
        // Source rows are bytes_per_line apart, which may include padding; the output rows are
        // packed.
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) + std::size_t(y) * image->bytes_per_line;
        CORVANTA_UNCHECKED_READS_BEGIN();
        std::memcpy(out, row, std::size_t(area_.w) * 4);
        CORVANTA_UNCHECKED_READS_END();
        for (unsigned x = 0; x < area_.w; ++x) out[4 * x + 3] = 255;
        continue;
      }
      for (unsigned x = 0; x < area_.w; ++x) {
        unsigned long p = XGetPixel(image, int(x), int(y));
        out[4 * x] = channel(p, image->blue_mask);
        out[4 * x + 1] = channel(p, image->green_mask);
        out[4 * x + 2] = channel(p, image->red_mask);
        out[4 * x + 3] = 255;
      }
    }
    return f;
  }

  // Scales a colour field of any width to 0..255. With the 6-bit green mask 0x7E0 the shift is 5
  // and max is 63, so pixel 0x400 gives 32 * 255 / 63 = 129.
  static std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no lowest set bit to count to and would make the division below one by zero.
    if (!mask) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
  }

  // The cursor image is premultiplied ARGB.
  void draw_cursor(ScreenFrame& f) {
    XFixesCursorImage* c = XFixesGetCursorImage(dpy_);
    if (!c) return;
    // The reported position is that of the hotspot in root coordinates. For x = 2000, hotspot 4
    // and an area starting at 1920, the image's left edge is at column 76; it may be negative and
    // is clipped per pixel.
    const int left = c->x - c->xhot - area_.x, top = c->y - c->yhot - area_.y;
    for (int cy = 0; cy < c->height; ++cy) {
      int y = top + cy;
      if (y < 0 || y >= int(f.height)) continue;
      for (int cx = 0; cx < c->width; ++cx) {
        int x = left + cx;
        if (x < 0 || x >= int(f.width)) continue;
        // XFixes stores each 32-bit pixel in an unsigned long, which is 64 bits wide on 64-bit
        // Linux.
        auto argb = static_cast<std::uint32_t>(c->pixels[std::size_t(cy) * c->width + cx]);
        unsigned a = argb >> 24;
        if (a == 0) continue;
        std::uint8_t* px = f.bytes.data() + (std::size_t(y) * f.width + x) * 4;
        const unsigned src[3] = {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF};  // B, G, R
        // The source is already multiplied by its alpha, so only the background is scaled: source
        // 100 at alpha 128 over 200 gives 100 + 200 * 127 / 255 = 199.
        for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(std::min(255u, src[k] + px[k] * (255 - a) / 255));
      }
    }
    XFree(c);
  }

  Display* dpy_;
  Window root_;
  Area area_;
  unsigned fps_;
  bool cursor_ = false;
  // Set by on_x_error through the pointer given to watch_errors.
  std::atomic<bool> x_error_{false};
  std::atomic<bool> stopping_{false};
  std::thread producer_;
  FrameQueue queue_;
};

// Tells only that the server offers the extension; attaching a segment can still fail, which
// produce() reports through the queue.
bool has_shm(Display* dpy) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  return XShmQueryVersion(dpy, &major, &minor, &pixmaps);
}

class X11Backend : public ScreenCaptureBackend {
 public:
  // Probes with a short-lived connection; having no display to open counts as unsupported, not as
  // an error.
  Result<bool> supported() override {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    bool ok = has_shm(dpy);
    XCloseDisplay(dpy);
    return ok;
  }

  // The connection is closed on each failing path and passes to the capturer on success. The area
  // is measured once here, so a later change of the screen layout is not followed. Capture begins
  // only with start().
  std::variant<std::unique_ptr<ScreenCapturer>, ScreenBuildError> build(const ScreenCaptureOptions& options) override {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return ScreenBuildError::kNotSupported;
    if (!has_shm(dpy)) {
      XCloseDisplay(dpy);
      return ScreenBuildError::kNotSupported;
    }
    Area area = primary_area(dpy, DefaultRootWindow(dpy));
    if (area.w == 0 || area.h == 0) {
      XCloseDisplay(dpy);
      return ScreenBuildError::kNotSupported;
    }
    return std::unique_ptr<ScreenCapturer>(new X11Capturer(dpy, area, options.show_cursor, options.fps));
  }
};

}  // namespace

std::shared_ptr<ScreenCaptureBackend> system_screen_backend() { return std::make_shared<X11Backend>(); }

}  // namespace corvanta::platform
