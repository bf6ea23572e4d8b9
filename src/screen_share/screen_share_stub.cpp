// Placeholder until screen capture is built; delete this file then.
#include "screen_share/screen_share.h"

namespace corvanta::screen_share {

Status start_screen_share(shell::App&, media::ScreenShareState&) { return err("Screen capture is not supported on this platform"); }
void stop_screen_share(media::ScreenShareState&) {}

}  // namespace corvanta::screen_share
