/*
 * Opens URIs with the desktop's default application and shows a file in its folder. Revealing
 * starts with an existence check, then asks the file manager over the session bus to select the
 * item. If that gets no reply, it passes the parent folder's URI to the same open call used for
 * ordinary URIs. Both paths block the caller while they run.
 */
#include <gio/gio.h>

#include "platform/opener.h"

namespace corvanta::platform {

Status open_uri(const std::string& uri) {
  GError* e = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) {
    std::string text = e ? e->message : "no application can open this address";
    if (e) g_error_free(e);
    return err(text);
  }
  return {};
}

Status reveal_in_folder(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  if (!g_file_query_exists(file, nullptr)) {
    g_object_unref(file);
    return err("No such file or directory: " + path);
  }
  char* uri = g_file_get_uri(file);
  std::string file_uri = uri;
  g_free(uri);
  // The freedesktop file-manager interface selects the item; without it, open the folder.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool shown = false;
  if (bus) {
    const char* uris[] = {file_uri.c_str(), nullptr};
    // Any reply counts as shown; an error or no answer within 2000 ms gives null and leads to the
    // folder.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                              "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (r) {
      shown = true;
      g_variant_unref(r);
    }
    g_object_unref(bus);
  }
  Status result;
  if (!shown) {
    GFile* parent = g_file_get_parent(file);
    // The root has no parent, so it is opened itself.
    char* dir_uri = g_file_get_uri(parent ? parent : file);
    result = open_uri(dir_uri);
    g_free(dir_uri);
    if (parent) g_object_unref(parent);
  }
  g_object_unref(file);
  return result;
}

}  // namespace corvanta::platform
