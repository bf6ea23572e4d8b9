// org.freedesktop.Notifications over the session bus, sent without expecting a reply so the caller
// never waits on the server.
#include <gio/gio.h>

#include "platform/notifier.h"

namespace corvanta::platform {

namespace {

// Kept for the life of the process: dropping the last reference to the shared bus connection
// can discard messages still waiting to be written.
GDBusConnection* session_bus() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

}  // namespace

void send_notification(const DesktopNotification& n) {
  GDBusConnection* bus = session_bus();
  if (!bus) return;
  GDBusMessage* msg = g_dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("corvanta"));
  g_dbus_message_set_body(msg, g_variant_new("(susssasa{sv}i)", "Corvanta", 0u, n.icon.c_str(), n.title.c_str(),
                                             n.body.c_str(), nullptr, &hints, -1));
  g_dbus_message_set_flags(msg, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
  g_dbus_connection_send_message(bus, msg, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(msg);
}

}  // namespace corvanta::platform
