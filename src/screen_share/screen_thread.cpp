/*
 * Runs one screen share from backend to emitted event: it builds a capturer, then loops fetching a
 * frame, converting it to RGB, encoding it as JPEG and emitting it. The stop flag is read before a
 * fetch and again before an emit, so the fetch timeout bounds how long an idle loop takes to
 * notice a stop.
 */
#include "screen_share/screen_thread.h"

#include <exception>

#include "common/jpeg.h"
#include "media/capture_clock.h"
#include "media/frame_payload.h"

namespace corvanta::screen_share {
namespace {

using media::print_error_line;

void run(ScreenCapture& c) {
  auto built = c.backend->build(platform::ScreenCaptureOptions{});
  if (auto* failure = std::get_if<platform::ScreenBuildError>(&built)) {
    print_error_line(*failure == platform::ScreenBuildError::kNotSupported ? "Screen capture is not supported"
                                                                           : "Screen capture permission not granted");
    return;
  }
  auto capturer = std::move(std::get<std::unique_ptr<platform::ScreenCapturer>>(built));
  capturer->start();
  while (!c.stop_flag->load()) {
    auto fetched = capturer->next_frame(c.fetch_timeout);
    if (!fetched) {
      print_error_line("Screen capture frame error: " + fetched.error());
      break;
    }
    // The outer result holds an error, the inner optional a timeout.
    if (!*fetched) continue;  // nothing yet: look at the stop request again
    platform::ScreenFrame frame = std::move(**fetched);
    std::vector<std::uint8_t> rgb;
    if (frame.kind == platform::PixelKind::kBgra) rgb = platform::bgra_to_rgb(std::move(frame.bytes));
    else if (frame.kind == platform::PixelKind::kRgb) rgb = std::move(frame.bytes);
    else continue;
    // A frame that fails to encode is dropped and capture goes on, unlike a fetch error, which
    // ends the loop.
    auto jpeg = encode_rgb_jpeg(rgb, frame.width, frame.height, kScreenJpegQuality);
    rgb = {};
    if (!jpeg) continue;
    // A stop that came while this frame was fetched or encoded: nothing more goes out.
    if (c.stop_flag->load()) break;
    if (auto sent = media::emit_frame(*c.app, kScreenFrameEvent, media::make_frame_payload(*jpeg)); !sent)
      print_error_line("Failed to emit screen frame: " + sent.error());
  }
  capturer->stop();
}

}  // namespace

// An exception leaving a thread's function would terminate the process, so everything is caught
// here.
void screen_capture_thread(ScreenCapture c) {
  try {
    run(c);
  } catch (const std::exception& e) {
    print_error_line(std::string("Screen capture ended: ") + e.what());
  } catch (...) {
  }
}

}  // namespace corvanta::screen_share
