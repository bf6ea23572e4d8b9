// Placeholder until the media commands are built; delete this file then.
#include "media/media.h"

namespace corvanta::media {

// Answers the media commands with fixed results and leaves the states passed in untouched: device
// lists are empty, starts fail with an error text, and stops do nothing.
Result<std::vector<CaptureDeviceInfo>> list_cameras(shell::App&) { return std::vector<CaptureDeviceInfo>{}; }
Status start_camera(shell::App&, CameraState&, std::uint32_t) { return err("not built"); }
void stop_camera(CameraState&) {}
Result<std::string> get_camera_frame(CameraState&) { return err("No camera frame available"); }
std::vector<CaptureDeviceInfo> list_microphones() { return {}; }
Result<MicrophoneFormat> start_microphone(MicrophoneState&, std::size_t) { return err("Microphone failed to start"); }
void stop_microphone(MicrophoneState&) {}
// An empty string is a success meaning no samples are waiting, not an error.
Result<std::string> get_microphone_chunk(MicrophoneState&, std::optional<std::uint64_t>) { return std::string(); }

}  // namespace corvanta::media
