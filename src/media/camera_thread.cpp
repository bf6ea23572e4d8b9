#include "media/camera_thread.h"

#include <exception>

#include "common/jpeg.h"
#include "media/frame_convert.h"
#include "media/frame_payload.h"

namespace corvanta::media {
namespace {

void run(CameraCapture& c) {
  auto created = c.backend->create(c.index, c.request, c.accepted);
  if (!created) {
    print_error_line("Failed to create camera: " + created.error());
    return;
  }
  std::unique_ptr<platform::Camera> camera = std::move(*created);
  if (auto opened = camera->open_stream(); !opened) {
    print_error_line("Failed to open camera stream: " + opened.error());
    return;
  }
  // The first frame is accepted as soon as it has been read.
  CaptureClock::TimePoint last = c.clock->now() - kCameraFrameInterval;

  while (!c.stop_flag->load()) {
    auto read = camera->read_frame(c.read_timeout);
    if (!read) {
      print_error_line("Failed to capture camera frame: " + read.error());
      break;
    }
    if (!*read) continue;  // nothing came in time: look at the stop flag again
    platform::CameraFrame frame = std::move(**read);

    if (c.clock->now() - last < kCameraFrameInterval) {
      c.clock->sleep(std::chrono::milliseconds(2));
      continue;  // too soon: dropped without decoding
    }
    auto rgb = camera_frame_to_rgb(frame);
    if (!rgb) {
      print_error_line("Failed to decode camera frame: " + rgb.error());
      c.clock->sleep(std::chrono::milliseconds(1));
      continue;
    }
    auto jpeg = encode_rgb_jpeg(*rgb, frame.width, frame.height, kCameraJpegQuality);
    rgb->clear();
    rgb->shrink_to_fit();
    if (!jpeg) {
      c.clock->sleep(std::chrono::milliseconds(1));
      continue;
    }
    {
      auto slot = c.frame_slot->lock();
      if (!slot.poisoned()) *slot = *jpeg;
    }
    if (auto sent = emit_frame(*c.app, kCameraFrameEvent, make_frame_payload(*jpeg)); !sent)
      print_error_line("Failed to emit camera frame: " + sent.error());
    last = c.clock->now();
    c.clock->sleep(std::chrono::milliseconds(1));
  }
  (void)camera->stop_stream();
}

}  // namespace

void camera_capture_thread(CameraCapture c) {
  // An exception ends the thread early instead of the process; a slot held at that moment keeps
  // its poisoned mark.
  try {
    run(c);
  } catch (const std::exception& e) {
    print_error_line(std::string("Camera capture ended: ") + e.what());
  } catch (...) {
  }
}

}  // namespace corvanta::media
