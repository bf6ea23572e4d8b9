// Mode choice is plain arithmetic over what a camera offers; kept apart from the ioctls so it can
// be checked over tables.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/camera.h"

namespace corvanta::platform {

const char* frame_format_name(FrameFormat f) {
  switch (f) {
    case FrameFormat::kMjpeg: return "MJPEG";
    case FrameFormat::kYuyv: return "YUYV";
    case FrameFormat::kNv12: return "NV12";
    case FrameFormat::kGrey: return "GRAY";
    case FrameFormat::kRgb: return "RGB";
    case FrameFormat::kBgr: return "BGR";
  }
  return "unknown";
}

// Ranks each usable mode by a tuple compared left to right: size distance, rate distance, whether
// the format misses the request, place in accepted. For a 1280x720 request at 30 fps, 1280x720 at
// 15 gives (0, 15, ...) and beats 640x480 at 30, which gives (640 + 240 = 880, 0, ...). The result
// is empty when no mode has an accepted format.
std::optional<ChosenMode> choose_camera_mode(const std::vector<CameraMode>& modes, const CameraModeRequest& request,
                                             const std::vector<FrameFormat>& accepted) {
  std::optional<ChosenMode> best;
  std::tuple<std::uint64_t, double, int, std::size_t> best_key{};
  for (const auto& m : modes) {
    // A format missing from accepted is skipped even if it is the requested one.
    auto pos = std::find(accepted.begin(), accepted.end(), m.format);
    if (pos == accepted.end()) continue;
    std::uint64_t size_distance = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(m.width) - request.width)) +
                                  static_cast<std::uint64_t>(std::llabs(static_cast<long long>(m.height) - request.height));
    std::optional<double> fps;
    double fps_distance = 0;
    for (double f : m.fps) {
      double d = std::fabs(f - request.fps);
      // On a tie the rate listed first stays: with 30 wanted, 25 then 35 keeps 25.
      if (!fps || d < fps_distance) fps = f, fps_distance = d;
    }
    if (!fps) fps_distance = 1e9;  // an unknown rate ranks after every known one
    int format_miss = m.format == request.format ? 0 : 1;
    auto key = std::make_tuple(size_distance, fps_distance, format_miss, static_cast<std::size_t>(pos - accepted.begin()));
    // The strict comparison keeps the earlier of two modes with equal keys.
    if (!best || key < best_key) {
      best = ChosenMode{m.format, m.width, m.height, fps};
      best_key = key;
    }
  }
  return best;
}

}  // namespace corvanta::platform
