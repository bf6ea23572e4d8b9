/* A stand-in notification server for tests: owns org.freedesktop.Notifications on the session bus,
 * or waits in the queue for it while another test's stand-in has it, and answers Notify calls.
 * Prints {"ready":true} once it holds or waits for the name. The tests read the calls on the bus.
 * Build: cc fake_notifier.c $(pkg-config --cflags --libs gio-2.0) -o fake_notifier */
#include <gio/gio.h>
#include <stdio.h>

static const char *xml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "</interface></node>";

static guint next_id = 1;

static void call(GDBusConnection *c, const gchar *sender, const gchar *path, const gchar *iface, const gchar *method,
                 GVariant *params, GDBusMethodInvocation *inv, gpointer data) {
  (void)c; (void)sender; (void)path; (void)iface; (void)data;
  if (g_strcmp0(method, "Notify") == 0) {
    (void)params;
    g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", next_id++));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar *caps[] = {"body", NULL};
    g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
  } else {
    g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "fake", "corvanta-tests", "1", "1.2"));
  }
}

static const GDBusInterfaceVTable vtable = {call, NULL, NULL, {0}};

static gboolean told;
static void ready(GDBusConnection *c, const gchar *name, gpointer data) {
  (void)c; (void)name; (void)data;
  if (told) return;
  told = TRUE;
  printf("{\"ready\":true}\n");
  fflush(stdout);
}

int main(void) {
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(xml, NULL);
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (!bus) return 1;
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, NULL, NULL, NULL);
  g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications",
                               G_BUS_NAME_OWNER_FLAGS_NONE, ready, ready, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
