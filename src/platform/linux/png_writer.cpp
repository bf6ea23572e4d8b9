// PNG files from RGBA pixels through gdk-pixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>

#include "platform/tray.h"

namespace corvanta::platform {

Status write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The cast makes the product a size_t rather than an int. A 32 by 32 icon must bring exactly
  // 4096 bytes; with fewer, the save would read past the end.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return err("icon pixels do not match its size");
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return err(ec.message());
  // The pixbuf borrows the pixels without a copy or a destroy function, so rgba must outlive it.
  // Rows are width * 4 bytes apart, without padding.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, nullptr,
                                               nullptr);
  if (!pixbuf) return err("failed to wrap the icon pixels");
  GError* error = nullptr;
  gboolean ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!ok) {
    std::string text = error ? error->message : "failed to write " + path;
    if (error) g_error_free(error);
    return err(text);
  }
  return {};
}

}  // namespace corvanta::platform
