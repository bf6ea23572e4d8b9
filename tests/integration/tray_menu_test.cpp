// The tray item registers with a StatusNotifierWatcher on the session bus, and choosing its one
// menu entry over com.canonical.dbusmenu reaches the menu handler with the entry's id.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/tray.h"

namespace corvanta::platform {
namespace {

// Method calls on this interface go to watcher_call and property reads to watcher_prop, so a name
// changed here has to change there too.
const char* kWatcherXml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>)";

// Runs the default main context until `done` or a generous safety bound.
bool spin_until(const std::function<bool()>& done) {
  // Up to 2000 rounds with a 5 ms sleep, so it gives up after about 10 seconds. Iterating without
  // blocking matters: a blocking iteration could wait for an event that never comes and the bound
  // would not hold.
  for (int i = 0; i < 2000 && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(5000);
  }
  return done();
}

// Filled in by watcher_call. An empty sender means that nothing has registered yet, which is what
// the test polls for.
struct Watcher {
  std::string sender;  // unique bus name of the registered item
  std::string path;    // its object path
};

void watcher_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method, GVariant* params,
                  GDBusMethodInvocation* invocation, gpointer data) {
  auto* w = static_cast<Watcher*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* arg = nullptr;
    g_variant_get(params, "(&s)", &arg);
    w->sender = sender;
    // The argument may be an object path or a bus name. "/some/item" is kept as the path, while
    // "org.example.Item" leads to the default path; in both cases the caller's unique name serves
    // as the destination.
    w->path = arg && arg[0] == '/' ? arg : "/StatusNotifierItem";
  }
  // A null value is sent as an empty tuple, which fits because neither declared method has an
  // output.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* watcher_prop(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**, gpointer) {
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // What remains is the list of registered items, answered as an empty string array to match its
  // declared type.
  return g_variant_new_strv(nullptr, 0);
}

// Async call on `conn`, spinning the main loop so the item (same process) can answer.
GVariant* call(GDBusConnection* conn, const std::string& dest, const std::string& path, const char* iface,
               const char* method, GVariant* params) {
  // Lives on the stack while the callback holds a pointer to it. The call's 5000 ms timeout runs
  // out well before spin_until gives up after about 10 seconds, so the callback has run by the
  // time this goes away. Keep the timeout the shorter of the two.
  struct Out {
    bool done = false;
    GVariant* value = nullptr;
  } out;
  // A synchronous call would block the very thread that has to answer it and end in a timeout.
  g_dbus_connection_call(
      conn, dest.c_str(), path.c_str(), iface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer p) {
        auto* o = static_cast<Out*>(p);
        // Null on an error or timeout, so callers check it. Otherwise the caller owns the
        // reference and has to release it.
        o->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, nullptr);
        o->done = true;
      },
      &out);
  spin_until([&] { return out.done; });
  return out.value;
}

// Finds the id of the first menu entry labelled `label` in a GetLayout reply.
int find_item(GVariant* layout, const char* label) {
  gint32 id = 0;
  GVariant* props = nullptr;
  GVariant* children = nullptr;
  // A node is its id, its properties and its children, and each child is the same structure boxed
  // in a variant. The function therefore unboxes a child and calls itself on it, depth first, and
  // gives -1 if no label matches.
  g_variant_get(layout, "(i@a{sv}@av)", &id, &props, &children);
  const gchar* text = nullptr;
  int found = -1;
  if (g_variant_lookup(props, "label", "&s", &text) && g_strcmp0(text, label) == 0) found = id;
  for (gsize i = 0; found < 0 && i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    found = find_item(child, label);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(props);
  g_variant_unref(children);
  return found;
}

TEST(Tray, QuitEntryReachesTheHandlerOverTheBus) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a session bus and a display (run inside tools/with-test-env.sh)";
  // Reports failure through its result, where gtk_init would end the whole test program.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  // The watcher lives on its own connection, as a desktop's panel would.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusConnection* panel = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  ASSERT_NE(panel, nullptr);
  Watcher watcher;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  static const GDBusInterfaceVTable vtable = {watcher_call, watcher_prop, nullptr, {}};
  // The object gets the address of the local watcher as its user data and stays registered on the
  // panel connection, so watcher has to live as long as calls can arrive.
  ASSERT_GT(g_dbus_connection_register_object(panel, "/StatusNotifierWatcher", info->interfaces[0], &vtable, &watcher,
                                              nullptr, nullptr),
            0u);
  // The name is requested before the tray is created, so the item finds a watcher when it looks
  // for one.
  GVariant* owned = call(panel, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                         g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u));
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);

  char tmpl[] = "/tmp/corvanta-tray-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  // Four bytes a pixel: 16 x 16 x 4 = 1024 bytes, all 0xff.
  std::vector<std::uint8_t> pixels(16 * 16 * 4, 0xff);
  ASSERT_TRUE(write_png(dir + "/icon.png", 16, 16, pixels).ok());

  std::vector<std::string> chosen;
  // The handler captures chosen by reference and records the id it is given, "quit", as distinct
  // from the label "Quit" and from the numeric id used on the bus.
  TraySpec spec{"corvanta-test", dir + "/icon.png", "Corvanta", {{"quit", "Quit", true}}, [&](const std::string& id) {
                  chosen.push_back(id);
                }};
  auto tray = create_tray(spec);
  ASSERT_TRUE(tray.ok()) << tray.error();

  // Registration arrives as a bus call that is handled on this thread, so the loop has to run
  // before sender can be filled.
  ASSERT_TRUE(spin_until([&] { return !watcher.sender.empty(); })) << "the item never registered";
  // The menu is a separate object whose path the item publishes as a property. Get wraps the value
  // in a variant, hence the unboxing below; g_variant_get_string also accepts object paths.
  GVariant* menu_prop = call(panel, watcher.sender, watcher.path, "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
  ASSERT_NE(menu_prop, nullptr);
  GVariant* boxed = nullptr;
  g_variant_get(menu_prop, "(v)", &boxed);
  std::string menu_path = g_variant_get_string(boxed, nullptr);
  g_variant_unref(boxed);
  g_variant_unref(menu_prop);

  GVariant* title = call(panel, watcher.sender, watcher.path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Title"));
  ASSERT_NE(title, nullptr);
  g_variant_get(title, "(v)", &boxed);
  EXPECT_STREQ(g_variant_get_string(boxed, nullptr), "Corvanta");
  g_variant_unref(boxed);
  g_variant_unref(title);

  // Starts at the root entry 0, with depth -1 for the whole tree and an empty name list for all
  // properties.
  GVariant* reply = call(panel, watcher.sender, menu_path, "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_NE(reply, nullptr);
  guint32 revision = 0;
  GVariant* layout = nullptr;
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
  // Exactly one entry, "Quit".
  GVariant* children = g_variant_get_child_value(layout, 2);
  EXPECT_EQ(g_variant_n_children(children), 1u);
  g_variant_unref(children);
  int quit = find_item(layout, "Quit");
  g_variant_unref(layout);
  g_variant_unref(reply);
  // Rules out both -1, for no such label, and 0, the id of the root.
  ASSERT_GT(quit, 0);

  GVariant* ev = call(panel, watcher.sender, menu_path, "com.canonical.dbusmenu", "Event",
                      g_variant_new("(isvu)", quit, "clicked", g_variant_new_int32(0), 0u));
  if (ev) g_variant_unref(ev);
  // The reply to Event does not prove that the handler has run, so the test waits for its effect.
  ASSERT_TRUE(spin_until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});

  // The tray goes first, while the watcher's connection and the folder with its icon still exist.
  tray->reset();
  g_dbus_node_info_unref(info);
  g_object_unref(panel);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvanta::platform
