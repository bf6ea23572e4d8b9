#pragma once
// The desktop clipboard. Main thread only.
#include <string>

namespace corvanta::platform {

// Takes ownership of the clipboard with `text`; the text stays available while the program runs
// and is handed to a clipboard manager, when one runs, so it outlives the program.
void set_clipboard_text(const std::string& text);

}  // namespace corvanta::platform
