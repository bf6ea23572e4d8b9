#pragma once
// Cameras: enumeration in a fixed order, creation by position with a mode request, and a stream
// of frames in the camera's own pixel format. The Linux backend speaks V4L2.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace corvanta::platform {

enum class FrameFormat { kMjpeg, kYuyv, kNv12, kGrey, kRgb, kBgr };

const char* frame_format_name(FrameFormat f);

struct CameraFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameFormat format = FrameFormat::kMjpeg;
  std::vector<std::uint8_t> bytes;
};

// The mode to come closest to.
struct CameraModeRequest {
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  FrameFormat format = FrameFormat::kMjpeg;
  std::uint32_t fps = 15;
};

// One mode a camera offers: a format, a size and the frame rates it can run at.
struct CameraMode {
  FrameFormat format = FrameFormat::kMjpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<double> fps;  // empty when the driver tells none
};

struct ChosenMode {
  FrameFormat format = FrameFormat::kMjpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<double> fps;
};

// Picks the mode closest to the request among the accepted formats: nearest size first (sum of
// the width and height distances), then nearest frame rate, then the requested format, then the
// order of `accepted`. Nothing when no mode has an accepted format.
std::optional<ChosenMode> choose_camera_mode(const std::vector<CameraMode>& modes, const CameraModeRequest& request,
                                             const std::vector<FrameFormat>& accepted);

struct CameraEntry {
  std::string name;         // human-readable
  std::uint32_t index = 0;  // position in the enumeration
  std::string description;  // driver / bus details
  std::string path;         // device node
};

class Camera {
 public:
  virtual ~Camera() = default;  // releases the device
  virtual Status open_stream() = 0;
  // Waits up to `timeout` for the next frame: a frame, nothing when none came in time, or an error.
  virtual Result<std::optional<CameraFrame>> read_frame(std::chrono::milliseconds timeout) = 0;
  virtual Status stop_stream() = 0;
};

class CameraBackend {
 public:
  virtual ~CameraBackend() = default;
  virtual Result<std::vector<CameraEntry>> list() = 0;
  virtual Result<std::unique_ptr<Camera>> create(std::uint32_t index, const CameraModeRequest& request,
                                                 const std::vector<FrameFormat>& accepted) = 0;
};

// The system's camera backend (V4L2 over the /dev/video* nodes).
std::shared_ptr<CameraBackend> system_camera_backend();
// A V4L2 backend over the video nodes of another folder (tests).
std::shared_ptr<CameraBackend> v4l2_camera_backend(std::string device_dir);

}  // namespace corvanta::platform
