#pragma once
// The default window icon: the application's own PNG icons (icons/), compiled in and decoded with
// gdk-pixbuf into RGBA at the size asked for.
#include <optional>
#include <string_view>

#include "common/result.h"
#include "shell/context.h"

namespace corvanta::lib {

// Decodes a PNG and scales it to size x size; an image without alpha comes out opaque.
Result<shell::Icon> decode_icon(std::string_view png, int size);

// The compiled-in icon closest to `size` (0 or less means 32), decoded at that size. On failure
// logs "failed to load the default window icon from the application icon resource: {}" and
// gives nothing.
std::optional<shell::Icon> load_default_icon(int size);

// The compiled-in PNG nearest to `size` pixels (for the tray, which wants a file).
std::string_view embedded_icon_png(int size);

}  // namespace corvanta::lib
