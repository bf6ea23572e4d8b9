#include "lib/stop_captures.h"

#include "media/media.h"
#include "media/states.h"
#include "screen_share/screen_share.h"

namespace corvanta::lib {

void stop_captures(shell::App& app) {
  // The plain stops leave a thread in a poisoned handle slot alone; the end of the run joins it
  // all the same.
  if (auto camera = app.state<media::CameraState>()) {
    media::stop_camera(*camera);
    media::end_capture_thread(camera->stop_flag, camera->capture_thread);
  }
  if (auto microphone = app.state<media::MicrophoneState>()) {
    media::stop_microphone(*microphone);
    media::end_capture_thread(microphone->stop_flag, microphone->capture_thread);
  }
  if (auto screen = app.state<media::ScreenShareState>()) {
    screen_share::stop_screen_share_and_wait(*screen);
    media::end_capture_thread(screen->stop_flag(), screen->capture_thread);
  }
}

}  // namespace corvanta::lib
