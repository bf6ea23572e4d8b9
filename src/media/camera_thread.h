#pragma once
// The body of a camera capture thread and what it is handed.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/capture_clock.h"
#include "media/states.h"
#include "platform/camera.h"
#include "shell/app.h"

namespace corvanta::media {

inline constexpr char kCameraFrameEvent[] = "camera-frame";
inline constexpr std::chrono::milliseconds kCameraFrameInterval{66};
inline constexpr std::uint8_t kCameraJpegQuality = 75;

struct CameraCapture {
  shell::App* app = nullptr;  // lives for the whole run
  std::uint32_t index = 0;
  platform::CameraModeRequest request;
  std::vector<platform::FrameFormat> accepted;
  StopFlag stop_flag;
  std::shared_ptr<FrameSlot> frame_slot;
  std::shared_ptr<platform::CameraBackend> backend;
  std::shared_ptr<CaptureClock> clock;
  // How long one frame read may wait before the stop flag is looked at again.
  std::chrono::milliseconds read_timeout{200};
};

// Opens the camera and, until the stop flag is raised or a read fails, turns at most one frame per
// 66 ms into a JPEG that it stores in the frame slot and emits as "camera-frame". Failures go to
// standard error only.
void camera_capture_thread(CameraCapture c);

}  // namespace corvanta::media
