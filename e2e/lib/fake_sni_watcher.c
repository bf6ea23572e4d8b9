/* A stand-in for a desktop panel in tests: owns org.kde.StatusNotifierWatcher on the session bus,
 * accepts the first item that registers (with a second argument NAME=VALUE: the first whose
 * process has that variable in its environment, so other programs on the same bus are ignored),
 * reads its dbusmenu layout and clicks the entry whose label is given on the command line once it
 * receives SIGUSR1 (so the test can attach to the program first). Prints one JSON line per step on stdout:
 *   {"ready":true}
 *   {"registered":"<bus name>","path":"<object path>","title":"<title>"}
 *   {"ignored":<pid>}                (an item of another program, with a mark given)
 *   {"lookupFailed":"<bus name>","why":"<message>"}   (the sender's process could not be asked for)
 *   {"waiting":"menu"}               (the item's menu is not on the bus yet: read when it announces itself)
 *   {"labels":["Quit"]}
 *   {"clicked":"Quit"}
 * Build: cc fake_sni_watcher.c $(pkg-config --cflags --libs gio-2.0) -o fake_sni_watcher */
#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

static const char *xml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "</interface></node>";

static const char *click_label;
static const char *env_mark;
static GDBusConnection *bus;
static GMainLoop *loop;
static gboolean handled;
static char *menu_dest, *menu_object;
static gint32 click_id = -1;
static gboolean click_requested;

static void click(void) {
  if (click_id < 0 || !click_requested) return;
  GVariant *r = g_dbus_connection_call_sync(bus, menu_dest, menu_object, "com.canonical.dbusmenu", "Event",
                                            g_variant_new("(isvu)", click_id, "clicked", g_variant_new_int32(0), 0u),
                                            NULL, G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
  if (r) g_variant_unref(r);
  gchar *e = g_strescape(click_label, NULL);
  printf("{\"clicked\":\"%s\"}\n", e);
  fflush(stdout);
  g_free(e);
  click_id = -1;
}

static gboolean on_usr1(gpointer d) {
  (void)d;
  click_requested = TRUE;
  click();
  return G_SOURCE_CONTINUE;
}

static GVariant *get_prop(const char *dest, const char *path, const char *name) {
  GVariant *r = g_dbus_connection_call_sync(bus, dest, path, "org.freedesktop.DBus.Properties", "Get",
                                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), NULL,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
  if (!r) return NULL;
  GVariant *v = NULL;
  g_variant_get(r, "(v)", &v);
  g_variant_unref(r);
  return v;
}

static void collect(GVariant *node, GPtrArray *labels, GArray *ids) {
  gint32 id;
  GVariant *props, *children;
  g_variant_get(node, "(i@a{sv}@av)", &id, &props, &children);
  const gchar *label = NULL;
  if (g_variant_lookup(props, "label", "&s", &label)) {
    g_ptr_array_add(labels, g_strdup(label));
    g_array_append_val(ids, id);
  }
  for (gsize i = 0; i < g_variant_n_children(children); i++) {
    GVariant *boxed = g_variant_get_child_value(children, i);
    GVariant *child = g_variant_get_variant(boxed);
    collect(child, labels, ids);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(props);
  g_variant_unref(children);
}

/* Reads the menu's layout; FALSE while the item's menu is not on the bus yet. */
static gboolean read_layout(const char *dest, const char *menu_path) {
  GVariant *reply = g_dbus_connection_call_sync(bus, dest, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(NULL, 0)), NULL,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
  if (!reply) return FALSE;
  guint32 rev;
  GVariant *layout;
  g_variant_get(reply, "(u@(ia{sv}av))", &rev, &layout);
  GPtrArray *labels = g_ptr_array_new_with_free_func(g_free);
  GArray *ids = g_array_new(FALSE, FALSE, sizeof(gint32));
  collect(layout, labels, ids);
  printf("{\"labels\":[");
  for (guint i = 0; i < labels->len; i++) {
    gchar *e = g_strescape(g_ptr_array_index(labels, i), NULL);
    printf("%s\"%s\"", i ? "," : "", e);
    g_free(e);
  }
  printf("]}\n");
  fflush(stdout);
  for (guint i = 0; click_label && i < labels->len; i++) {
    if (strcmp(g_ptr_array_index(labels, i), click_label) != 0) continue;
    click_id = g_array_index(ids, gint32, i);
    menu_dest = g_strdup(dest);
    menu_object = g_strdup(menu_path);
    break;
  }
  click();
  g_ptr_array_unref(labels);
  g_array_unref(ids);
  g_variant_unref(layout);
  g_variant_unref(reply);
  return TRUE;
}

static guint layout_watch;
static char *layout_dest, *layout_path;

/* The item's menu announced its layout (as it does once it is on the bus): read it now. */
static void on_layout_updated(GDBusConnection *c, const gchar *sender, const gchar *path, const gchar *iface,
                              const gchar *signal, GVariant *params, gpointer d) {
  (void)c, (void)sender, (void)path, (void)iface, (void)signal, (void)params, (void)d;
  if (layout_watch && read_layout(layout_dest, layout_path)) {
    g_dbus_connection_signal_unsubscribe(bus, layout_watch);
    layout_watch = 0;
  }
}

static gboolean inspect(gpointer data) {
  char **who = data;
  const char *dest = who[0], *path = who[1];
  GVariant *title = get_prop(dest, path, "Title");
  GVariant *menu = get_prop(dest, path, "Menu");
  gchar *t = title ? g_strescape(g_variant_get_string(title, NULL), NULL) : g_strdup("");
  printf("{\"registered\":\"%s\",\"path\":\"%s\",\"title\":\"%s\"}\n", dest, path, t);
  fflush(stdout);
  g_free(t);
  if (title) g_variant_unref(title);
  if (!menu) {
    printf("{\"error\":\"no menu\"}\n");
    fflush(stdout);
    return G_SOURCE_REMOVE;
  }
  /* An item may register before its menu is exported (the menu goes on the bus on its own): a
   * panel then reads the menu when it announces its layout. Listening starts before the first read,
   * so an announcement in between is not missed. */
  layout_dest = g_strdup(dest);
  layout_path = g_strdup(g_variant_get_string(menu, NULL));
  layout_watch = g_dbus_connection_signal_subscribe(bus, dest, "com.canonical.dbusmenu", "LayoutUpdated", layout_path,
                                                    NULL, G_DBUS_SIGNAL_FLAGS_NONE, on_layout_updated, NULL, NULL);
  if (read_layout(layout_dest, layout_path)) {
    g_dbus_connection_signal_unsubscribe(bus, layout_watch);
    layout_watch = 0;
  } else {
    printf("{\"waiting\":\"menu\"}\n");
    fflush(stdout);
  }
  g_variant_unref(menu);
  return G_SOURCE_REMOVE;
}

/* Whether the sender's process carries env_mark in its environment (always, without a mark). */
static gboolean sender_marked(const gchar *sender) {
  if (!env_mark) return TRUE;
  GError *error = NULL;
  GVariant *r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "GetConnectionUnixProcessID", g_variant_new("(s)", sender),
                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (!r) {
    gchar *e = g_strescape(error->message, NULL);
    printf("{\"lookupFailed\":\"%s\",\"why\":\"%s\"}\n", sender, e);
    fflush(stdout);
    g_free(e);
    g_error_free(error);
    return FALSE;
  }
  guint32 pid = 0;
  g_variant_get(r, "(u)", &pid);
  g_variant_unref(r);
  gchar *path = g_strdup_printf("/proc/%u/environ", pid);
  gchar *env = NULL;
  gsize len = 0;
  gboolean found = FALSE;
  if (g_file_get_contents(path, &env, &len, NULL))
    for (gsize at = 0; at < len && !found; at += strlen(env + at) + 1) found = strcmp(env + at, env_mark) == 0;
  if (!found) {
    printf("{\"ignored\":%u}\n", pid);
    fflush(stdout);
  }
  g_free(env);
  g_free(path);
  return found;
}

static void on_call(GDBusConnection *c, const gchar *sender, const gchar *p, const gchar *i, const gchar *method,
                    GVariant *params, GDBusMethodInvocation *inv, gpointer d) {
  (void)c, (void)p, (void)i, (void)d;
  if (strcmp(method, "RegisterStatusNotifierItem") == 0 && !handled && sender_marked(sender)) {
    const gchar *arg;
    g_variant_get(params, "(&s)", &arg);
    static char *who[2];
    who[0] = g_strdup(sender);
    who[1] = g_strdup(arg[0] == '/' ? arg : "/StatusNotifierItem");
    handled = TRUE;
    g_idle_add(inspect, who);
  }
  g_dbus_method_invocation_return_value(inv, NULL);
}

static GVariant *on_prop(GDBusConnection *c, const gchar *s, const gchar *p, const gchar *i, const gchar *name,
                         GError **e, gpointer d) {
  (void)c, (void)s, (void)p, (void)i, (void)e, (void)d;
  if (strcmp(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (strcmp(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(NULL, 0);
}

static void on_name(GDBusConnection *c, const gchar *n, gpointer d) {
  (void)c, (void)n, (void)d;
  printf("{\"ready\":true}\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection *c, const gchar *n, gpointer d) {
  (void)c, (void)n, (void)d;
  printf("{\"error\":\"name taken\"}\n");
  fflush(stdout);
  g_main_loop_quit(loop);
}

int main(int argc, char **argv) {
  click_label = argc > 1 ? argv[1] : NULL;
  env_mark = argc > 2 ? argv[2] : NULL;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (!bus) return 1;
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(xml, NULL);
  static const GDBusInterfaceVTable vt = {on_call, on_prop, NULL, {0}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vt, NULL, NULL, NULL);
  g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_lost,
                               NULL, NULL);
  g_unix_signal_add(SIGUSR1, on_usr1, NULL);
  loop = g_main_loop_new(NULL, FALSE);
  g_main_loop_run(loop);
  return 0;
}
