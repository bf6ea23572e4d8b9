#pragma once
// Screen capture of the primary display: a capturer that produces frames on a thread of its own
// and hands them out oldest first. The Linux backend grabs the X11 screen through MIT-SHM.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "common/result.h"

namespace corvanta::platform {

enum class PixelKind { kBgra, kRgb, kOther };

struct ScreenFrame {
  PixelKind kind = PixelKind::kBgra;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;  // rows top to bottom, no gaps
};

struct ScreenCaptureOptions {
  bool show_cursor = true;
  std::uint32_t fps = 15;
};

enum class ScreenBuildError { kNotSupported, kPermissionDenied };

class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;  // releases the capturer and its queue
  virtual void start() = 0;
  // Waits up to `timeout` for the oldest queued frame: a frame, nothing when none came in time, or
  // an error once the queue has been closed by the producing side.
  virtual Result<std::optional<ScreenFrame>> next_frame(std::chrono::milliseconds timeout) = 0;
  virtual void stop() = 0;
};

class ScreenCaptureBackend {
 public:
  virtual ~ScreenCaptureBackend() = default;
  // Whether this system can capture its screen; an error counts as no.
  virtual Result<bool> supported() = 0;
  virtual std::variant<std::unique_ptr<ScreenCapturer>, ScreenBuildError> build(const ScreenCaptureOptions& options) = 0;
};

// Drops alpha: every whole B,G,R,A group becomes R,G,B; 1 to 3 trailing bytes are ignored.
std::vector<std::uint8_t> bgra_to_rgb(std::vector<std::uint8_t>&& bgra);

// X11 on $DISPLAY with MIT-SHM; cursor drawn in through XFixes.
std::shared_ptr<ScreenCaptureBackend> system_screen_backend();

}  // namespace corvanta::platform
