#pragma once
// Camera commands with their platform pieces passed in (the public ones in media.h use the
// system's camera backend and clock).
#include <chrono>
#include <memory>
#include <string>

#include "media/capture_clock.h"
#include "media/media.h"
#include "platform/camera.h"

namespace corvanta::media {

struct CameraDeps {
  std::shared_ptr<platform::CameraBackend> backend;
  std::shared_ptr<CaptureClock> clock;
  std::chrono::milliseconds read_timeout{200};
};

CameraDeps system_camera_deps();

// Where the system's camera backend looks for video nodes instead of /dev: a test run without a camera
// points it at an empty place. Set at start-up, before any camera command.
void set_camera_device_dir(std::string dir);

Status start_camera_with(shell::App& app, CameraState& state, std::uint32_t index, const CameraDeps& deps);
Result<std::vector<CaptureDeviceInfo>> list_cameras_with(shell::App& app, platform::CameraBackend& backend);

// The request and accepted formats every start hands to the camera backend.
platform::CameraModeRequest camera_mode_request();
const std::vector<platform::FrameFormat>& accepted_camera_formats();

}  // namespace corvanta::media
