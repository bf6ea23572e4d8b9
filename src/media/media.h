#pragma once
// The media commands the dispatcher calls. Each returns its value or the exact error text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "media/states.h"
#include "shell/app.h"

namespace corvanta::media {

Result<std::vector<CaptureDeviceInfo>> list_cameras(shell::App& app);
Status start_camera(shell::App& app, CameraState& state, std::uint32_t index);
void stop_camera(CameraState& state);
Result<std::string> get_camera_frame(CameraState& state);

std::vector<CaptureDeviceInfo> list_microphones();
Result<MicrophoneFormat> start_microphone(MicrophoneState& state, std::size_t index);
void stop_microphone(MicrophoneState& state);
Result<std::string> get_microphone_chunk(MicrophoneState& state, std::optional<std::uint64_t> chunk_size);

// The stops with their one failure: a handle or data slot whose poisoned mark is set answers
// "poisoned lock: another task failed inside". The void forms above drop that answer.
Status stop_camera_checked(CameraState& state);
Status stop_microphone_checked(MicrophoneState& state);
// The microphone list with the sound server's error when the devices cannot be listed; the plain
// form answers an empty list then.
Result<std::vector<CaptureDeviceInfo>> list_microphones_checked();

}  // namespace corvanta::media
