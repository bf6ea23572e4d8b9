/*
 * Starts and stops the camera capture thread, hands out its latest frame and lists the devices. A
 * shared state links the capture commands: the thread is given the stop flag and the frame slot,
 * and the frame request looks into that same slot. Each start first stops the earlier capture and
 * gives up if that fails. A poisoned lock is reported as an error, except by the plain stop, which
 * drops the result.
 */
#include "media/camera_commands.h"

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "media/camera_thread.h"
#include "media/frame_payload.h"
#include "media/oneshot.h"
#include "common/utf8.h"

namespace corvanta::media {

namespace {
std::mutex device_dir_mutex;
std::string& device_dir() {
  static std::string dir;
  return dir;
}

std::shared_ptr<platform::CameraBackend> camera_backend() {
  std::string dir;
  {
    std::lock_guard lock(device_dir_mutex);
    // Copied under the lock, so the backend is created without holding it.
    dir = device_dir();
  }
  return dir.empty() ? platform::system_camera_backend() : platform::v4l2_camera_backend(dir);
}
}  // namespace

void set_camera_device_dir(std::string dir) {
  std::lock_guard lock(device_dir_mutex);
  device_dir() = std::move(dir);
}

CameraDeps system_camera_deps() { return CameraDeps{camera_backend(), system_capture_clock()}; }

platform::CameraModeRequest camera_mode_request() {
  return platform::CameraModeRequest{640, 480, platform::FrameFormat::kMjpeg, 15};
}

const std::vector<platform::FrameFormat>& accepted_camera_formats() {
  using platform::FrameFormat;
  static const std::vector<FrameFormat> formats{FrameFormat::kMjpeg, FrameFormat::kYuyv, FrameFormat::kNv12,
                                                FrameFormat::kRgb, FrameFormat::kBgr};
  return formats;
}

Status stop_camera_checked(CameraState& state) {
  if (!stop_and_join_capture_thread(state.capture_thread, state.stop_flag)) return err(kPoisonedLock);
  {
    // Cleared after the join, so the ended thread cannot put a stale frame back.
    auto frame = state.latest_frame->lock();
    if (frame.poisoned()) return err(kPoisonedLock);
    frame->reset();
  }
  return {};
}

void stop_camera(CameraState& state) { (void)stop_camera_checked(state); }

Status start_camera_with(shell::App& app, CameraState& state, std::uint32_t index, const CameraDeps& deps) {
  if (auto stopped = stop_camera_checked(state); !stopped) return stopped;
  // Lowered only after the old thread has been joined; any earlier, that thread could miss its
  // order to stop.
  state.stop_flag->store(false);
  std::thread thread;
  try {
    // The thread gets a bare pointer to the application, which must therefore outlive it.
    thread = std::thread(camera_capture_thread,
                         CameraCapture{&app, index, camera_mode_request(), accepted_camera_formats(), state.stop_flag,
                                       state.latest_frame, deps.backend, deps.clock, deps.read_timeout});
  } catch (const std::system_error& e) {
    return err(std::string("Failed to start the camera thread: ") + e.what());
  }
  if (!keep_capture_thread(state.capture_thread, state.stop_flag, std::move(thread))) return err(kPoisonedLock);
  return {};
}

Status start_camera(shell::App& app, CameraState& state, std::uint32_t index) {
  return start_camera_with(app, state, index, system_camera_deps());
}

Result<std::string> get_camera_frame(CameraState& state) {
  auto frame = state.latest_frame->lock();
  if (frame.poisoned()) return err(kPoisonedLock);
  if (!*frame) return err("No camera frame available");
  // The frame is read in place and the slot is not emptied, so a request need not wait for a new
  // capture.
  return make_frame_payload(**frame);
}

Result<std::vector<CaptureDeviceInfo>> list_cameras_with(shell::App& app, platform::CameraBackend& backend) {
  // The access gate: the grant comes from a task on the main thread. When the shell drops the task
  // without running it, the channel disconnects and the request counts as cancelled.
  {
    auto [sender, receiver] = OneShot<bool>::make();
    auto grant = std::make_shared<OneShot<bool>::Sender>(std::move(sender));
    try {
      app.post([grant] {
        grant->send(true);
        grant->release();
      });
    } catch (const std::exception& e) {
      return err(e.what());
    }
    // Drops this function's own hold on the sender, leaving the task as the last holder. The wait
    // below has no time limit, so with this copy alive a dropped task would never be noticed.
    grant.reset();
    // Only the arrival of a message counts; the value in it is not looked at.
    if (receiver.wait(std::nullopt).first != OneShot<bool>::Outcome::kMessage)
      return err("Camera permission request was cancelled");
  }
  auto cameras = backend.list();
  if (!cameras) return std::move(cameras).take_error();
  std::vector<CaptureDeviceInfo> out;
  out.reserve(cameras->size());
  // The index becomes decimal text, so 2 gives "2", and the name is made valid UTF-8 even if that
  // loses some of its bytes.
  for (const auto& c : *cameras)
    out.push_back(CaptureDeviceInfo{std::to_string(c.index), utf8::to_valid_lossy(c.name), false});
  return out;
}

Result<std::vector<CaptureDeviceInfo>> list_cameras(shell::App& app) { return list_cameras_with(app, *camera_backend()); }

}  // namespace corvanta::media
