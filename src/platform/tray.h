#pragma once
// A status-area icon with a menu. Main thread only (it lives on the GTK main loop).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace corvanta::platform {

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TraySpec {
  std::string id;         // stable name of the item on the bus ("corvanta")
  std::string icon_path;  // PNG file
  std::string tooltip;    // shown as the item's title
  std::vector<TrayMenuItem> menu;
  // Called on the main thread with the chosen item's id.
  std::function<void(const std::string& id)> on_menu_event;
};

class Tray {
 public:
  virtual ~Tray() = default;
};

Result<std::unique_ptr<Tray>> create_tray(TraySpec spec);

// Writes straight (non-premultiplied) RGBA pixels as a PNG file, creating its folder.
Status write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace corvanta::platform
