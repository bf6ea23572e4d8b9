/*
 * Stands in for the camera backend and the capture clock, so that capture code runs without
 * hardware and, in script mode, without real waiting. The backend's create hands out cameras that
 * either play a script of timed reads or repeat one live frame in real time. In script mode each
 * read moves the shared manual clock to the time of its frame, so the test and the code under test
 * see the same time. All cameras of one backend count their calls in one shared log, which
 * outlives them. A script therefore needs the backend's clock to be set before create is called.
 */
#pragma once
// A scripted camera behind the camera interface, and a clock that moves only when the code under
// test sleeps or the camera makes it wait.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/jpeg.h"
#include "media/capture_clock.h"
#include "platform/camera.h"

namespace corvanta::media::testing {

// Time guarded by a mutex. Sleeping returns at once and moves the time forward by the whole
// duration.
class ManualClock : public CaptureClock {
 public:
  TimePoint now() override {
    std::lock_guard l(m_);
    return now_;
  }
  void sleep(std::chrono::nanoseconds d) override { advance(d); }
  void advance(std::chrono::nanoseconds d) {
    std::lock_guard l(m_);
    now_ += d;
  }
  // A time in the past is ignored, so the clock cannot run backwards when a frame was due while
  // the code was still busy.
  void advance_to(TimePoint t) {
    std::lock_guard l(m_);
    if (t > now_) now_ = t;
  }
  TimePoint start() const { return start_; }

 private:
  std::mutex m_;
  // Must stay declared before now_, which is initialised from it; members are initialised in order
  // of declaration.
  const TimePoint start_ = TimePoint(std::chrono::hours(1));
  TimePoint now_ = start_;
};

// One read of the script: the frame arrives at `at` (relative to the clock's start), or the read
// fails with `error`.
struct ScriptedRead {
  std::chrono::nanoseconds at{0};
  platform::CameraFrame frame;
  // An empty text means the read succeeds and delivers the frame.
  std::string error;
};

inline platform::CameraFrame rgb_frame(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  platform::CameraFrame f{w, h, platform::FrameFormat::kRgb, {}};
  // Three bytes a pixel without row padding: 4x4 gives 48 bytes.
  for (std::uint32_t i = 0; i < w * h; ++i) f.bytes.insert(f.bytes.end(), {r, g, b});
  return f;
}

inline platform::CameraFrame mjpeg_frame(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto rgb = rgb_frame(w, h, r, g, b);
  // The payload is one complete JPEG of the same solid colour.
  return platform::CameraFrame{w, h, platform::FrameFormat::kMjpeg, *encode_rgb_jpeg(rgb.bytes, w, h, 95)};
}

// Camera whose reads follow a script against a ManualClock, or (without a clock) deliver
// `live_frame` every few real milliseconds until stopped.
class ScriptedCamera : public platform::Camera {
 public:
  // Shared with the backend, so the counts can still be read after the camera is gone. Lock m
  // while a capture thread may be running.
  struct Log {
    std::mutex m;
    int opened = 0, stopped = 0, released = 0, reads = 0;
  };
  ScriptedCamera(std::shared_ptr<Log> log, std::deque<ScriptedRead> script, std::shared_ptr<ManualClock> clock,
                 std::optional<platform::CameraFrame> live_frame, std::string open_error)
      : log_(std::move(log)),
        script_(std::move(script)),
        clock_(std::move(clock)),
        live_(std::move(live_frame)),
        open_error_(std::move(open_error)) {}
  ~ScriptedCamera() override {
    std::lock_guard l(log_->m);
    ++log_->released;
  }
  Status open_stream() override {
    // A failed open is not counted as opened.
    if (!open_error_.empty()) return err(open_error_);
    std::lock_guard l(log_->m);
    ++log_->opened;
    return {};
  }
  Result<std::optional<platform::CameraFrame>> read_frame(std::chrono::milliseconds timeout) override {
    {
      // The lock is dropped before the sleep below, so other users of the log are not held up.
      std::lock_guard l(log_->m);
      ++log_->reads;
    }
    // Live mode neither ends nor fails by itself; the caller has to stop reading. It also returns
    // before clock_ is touched, which is null in this mode.
    if (live_) {
      std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(3)));
      return std::optional<platform::CameraFrame>(*live_);
    }
    // Running out of script is a read error, and this is what ends a capture loop that is not
    // stopped.
    if (script_.empty()) return err("end of script");
    ScriptedRead next = std::move(script_.front());
    script_.pop_front();
    // If the clock is already at 71 ms, a frame due at 70.5 ms is delivered at 71 ms.
    clock_->advance_to(clock_->start() + next.at);
    if (!next.error.empty()) return err(next.error);
    return std::optional<platform::CameraFrame>(std::move(next.frame));
  }
  Status stop_stream() override {
    std::lock_guard l(log_->m);
    ++log_->stopped;
    return {};
  }

 private:
  std::shared_ptr<Log> log_;
  std::deque<ScriptedRead> script_;
  std::shared_ptr<ManualClock> clock_;
  std::optional<platform::CameraFrame> live_;
  std::string open_error_;
};

class ScriptedBackend : public platform::CameraBackend {
 public:
  // Per index: the script (with `clock`) or a live frame; an index without either fails to create.
  std::map<std::uint32_t, std::deque<ScriptedRead>> scripts;
  std::map<std::uint32_t, platform::CameraFrame> live;
  std::shared_ptr<ManualClock> clock;
  std::string open_error;
  Result<std::vector<platform::CameraEntry>> listing = std::vector<platform::CameraEntry>{};
  std::shared_ptr<ScriptedCamera::Log> log = std::make_shared<ScriptedCamera::Log>();
  std::vector<platform::FrameFormat> last_accepted;
  platform::CameraModeRequest last_request;

  Result<std::vector<platform::CameraEntry>> list() override { return listing; }
  Result<std::unique_ptr<platform::Camera>> create(std::uint32_t index, const platform::CameraModeRequest& request,
                                                   const std::vector<platform::FrameFormat>& accepted) override {
    // Recorded before the lookup, so the request is kept even when the index has no camera.
    last_request = request;
    last_accepted = accepted;
    // A script takes precedence over a live frame for the same index. It is copied, so each camera
    // created plays it from the beginning.
    if (auto it = scripts.find(index); it != scripts.end())
      return std::unique_ptr<platform::Camera>(new ScriptedCamera(log, it->second, clock, std::nullopt, open_error));
    if (auto it = live.find(index); it != live.end())
      return std::unique_ptr<platform::Camera>(new ScriptedCamera(log, {}, nullptr, it->second, open_error));
    return err("no camera " + std::to_string(index));
  }
};

}  // namespace corvanta::media::testing
