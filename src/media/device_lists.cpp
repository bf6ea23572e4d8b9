// The microphone list (the camera list sits with the camera commands, behind its access gate).
#include "media/microphone_commands.h"
#include "common/utf8.h"

namespace corvanta::media {

// Builds the microphone list from the host's input devices, using each device's position as its
// id, the same numbering the capture thread indexes by. Names are made valid UTF-8 before the
// default's name is compared with them, so both sides have had the same treatment; devices sharing
// that name are all marked as default. A failed listing is passed on as an error by the checked
// form.
Result<std::vector<CaptureDeviceInfo>> list_microphones_with(platform::AudioHost& host) {
  std::optional<std::string> default_name;
  if (auto device = host.default_input_device()) {
    if (auto name = device->name()) default_name = utf8::to_valid_lossy(*name);
  }
  auto devices = host.input_devices();
  if (!devices) return std::move(devices).take_error();
  std::vector<CaptureDeviceInfo> out;
  out.reserve(devices->size());
  for (std::size_t p = 0; p < devices->size(); ++p) {
    auto name = (*devices)[p]->name();
    std::string shown = name ? utf8::to_valid_lossy(*name) : std::string("Microphone");
    bool is_default = default_name && *default_name == shown;
    out.push_back(CaptureDeviceInfo{std::to_string(p), std::move(shown), is_default});
    (*devices)[p].reset();
  }
  return out;
}

Result<std::vector<CaptureDeviceInfo>> list_microphones_checked() {
  return list_microphones_with(*platform::system_audio_host());
}

std::vector<CaptureDeviceInfo> list_microphones() {
  auto list = list_microphones_checked();
  // Here a failed listing looks the same as having no microphones.
  if (!list) return {};
  return std::move(*list);
}

}  // namespace corvanta::media
