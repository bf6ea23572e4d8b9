#pragma once
// The desktop's display and its widget toolkit. Start-up only opens the display (a few
// milliseconds); the rest of the toolkit (theme, modules, the accessibility bus, which a fresh
// session starts on demand) is set up on first use of a widget, after the browser was started.

namespace corvanta::platform {

/** Opens the default display; false when there is none. */
bool open_display();

/** Makes the toolkit ready for widgets (once); false without a display. Main thread only. */
bool ensure_toolkit();

}  // namespace corvanta::platform
