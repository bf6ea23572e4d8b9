/*
 * Turns the PNG images linked into the program into RGBA pixels of a requested square size.
 * load_default_icon asks embedded_icon_png for a source image, passes it to decode_icon and
 * reduces an error to a log line and an empty result. The caller of decode_icon receives its own
 * copy of the pixels, as the gdk-pixbuf objects are released before it returns.
 */
#include "lib/icon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gdk-pixbuf/gdk-pixbuf.h>

extern "C" {
extern const unsigned char corvanta_icon_32[], corvanta_icon_32_end[];
extern const unsigned char corvanta_icon_128[], corvanta_icon_128_end[];
extern const unsigned char corvanta_icon_256[], corvanta_icon_256_end[];
}

namespace corvanta::lib {

namespace {

std::string_view bytes(const unsigned char* b, const unsigned char* e) {
  return {reinterpret_cast<const char*>(b), static_cast<std::size_t>(e - b)};
}

}  // namespace

std::string_view embedded_icon_png(int size) {
  // Sizes round up to the next image: 33 selects the second one, and anything over 128 the third.
  if (size <= 32) return bytes(corvanta_icon_32, corvanta_icon_32_end);
  if (size <= 128) return bytes(corvanta_icon_128, corvanta_icon_128_end);
  return bytes(corvanta_icon_256, corvanta_icon_256_end);
}

Result<shell::Icon> decode_icon(std::string_view png, int size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return err("the PNG loader of gdk-pixbuf is not available");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    // The message is copied before g_error_free releases it.
    std::string text = error ? error->message : "cannot decode the icon";
    if (error) g_error_free(error);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return err(text);
  }
  // The loader owns this image, so it is borrowed and must not be released here;
  // gdk_pixbuf_add_alpha returns a new one.
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  GdkPixbuf* rgba = image ? gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0) : nullptr;
  GdkPixbuf* scaled = nullptr;
  if (rgba) {
    // An image already of the right size gets a second reference, so both branches leave one for
    // the g_object_unref below.
    scaled = (gdk_pixbuf_get_width(rgba) == size && gdk_pixbuf_get_height(rgba) == size)
                 ? GDK_PIXBUF(g_object_ref(rgba))
                 : gdk_pixbuf_scale_simple(rgba, size, size, GDK_INTERP_HYPER);
  }
  Result<shell::Icon> result = err("cannot decode the icon");
  if (scaled) {
    shell::Icon icon;
    icon.width = size;
    icon.height = size;
    icon.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const guchar* px = gdk_pixbuf_read_pixels(scaled);
    int stride = gdk_pixbuf_get_rowstride(scaled);
    // Rows in the pixbuf may be padded, hence the stride. At size 32 each row gives 128 bytes,
    // packed without gaps into 4096.
    for (int y = 0; y < size; ++y) std::copy(px + y * stride, px + y * stride + size * 4, icon.rgba.begin() + y * size * 4);
    result = std::move(icon);
    g_object_unref(scaled);
  }
  if (rgba) g_object_unref(rgba);
  g_object_unref(loader);
  return result;
}

std::optional<shell::Icon> load_default_icon(int size) {
  if (size <= 0) size = 32;
  auto icon = decode_icon(embedded_icon_png(size), size);
  if (!icon) {
    std::fprintf(stderr, "[warn] failed to load the default window icon from the application icon resource: %s\n",
                 icon.error().c_str());
    return std::nullopt;
  }
  return std::move(icon).value();
}

}  // namespace corvanta::lib
