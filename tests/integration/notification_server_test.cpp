// show_notification and the "notification" service against a fake notification server that this
// test puts on the session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop/desktop.h"
#include "shell/services/factories.h"
#include "support/fake_app.h"

namespace corvanta {
namespace {

// GDBus checks incoming calls against this description, so its input types and the format string
// in on_call have to change together: (susssasa{sv}i) in, one u out.
constexpr char kIntrospection[] = R"XML(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
</interface></node>)XML";

// Owns the notification name from a thread with its own main context, so it can answer while the
// test thread is blocked in a call or in wait_for. m_ guards ready_ and shown_; loop_ is written
// before ready_ is set, and that handover is what lets the destructor read it.
class FakeNotificationServer {
 public:
  struct Shown {
    std::string title, body;
  };

  FakeNotificationServer() {
    // Started in the constructor body, when the mutex, condition variable and list declared after
    // thread_ already exist.
    thread_ = std::thread([this] { run(); });
    std::unique_lock l(m_);
    // Holds the test back until the name has been requested, so a notification sent right after
    // construction finds the server. The predicate also covers the case where ready_ was set
    // before the wait began.
    cv_.wait(l, [this] { return ready_; });
  }
  ~FakeNotificationServer() {
    g_main_loop_quit(loop_);
    // run() uses the loop, the mutex and the list until it returns, so the join has to come before
    // the members are destroyed.
    thread_.join();
  }

  // Waits (bounded) until n notifications arrived.
  std::vector<Shown> wait_for(size_t n) {
    std::unique_lock l(m_);
    // On a timeout the list is returned as it stands, possibly shorter than n, so callers check
    // the size before they index it. The result is a copy made under the lock.
    cv_.wait_for(l, std::chrono::seconds(10), [&] { return shown_.size() >= n; });
    return shown_;
  }

 private:
  void run() {
    GMainContext* ctx = g_main_context_new();
    // Object callbacks are dispatched in the context that is thread-default when the object is
    // registered. Without this push, on_call would wait for the default context, which nobody runs
    // here.
    g_main_context_push_thread_default(ctx);
    loop_ = g_main_loop_new(ctx, FALSE);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, not the process-wide shared one, which code under test may be
    // using. The message bus flag makes GDBus say hello and get a unique name, which RequestName
    // needs.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The property callbacks stay null because the interface declares nothing but a method.
    static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    // Requested after the object is registered: a client that finds the name owned then also finds
    // the object behind it.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (r) g_variant_unref(r);
    {
      // Set before the loop runs. A call that arrives in between is queued on ctx and dispatched
      // once g_main_loop_run starts.
      std::lock_guard l(m_);
      ready_ = true;
    }
    cv_.notify_all();
    g_main_loop_run(loop_);
    // Closing makes the bus drop the name, so a later test can rely on nobody owning it.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(info);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
                      GDBusMethodInvocation* invocation, gpointer user) {
    auto* self = static_cast<FakeNotificationServer*>(user);
    if (std::string(method) == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces;
      gint32 timeout;
      // The & forms borrow pointers into params, which is why the strings are copied into Shown
      // below. The null targets skip the actions array and the hints dictionary.
      g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr, &timeout);
      {
        std::lock_guard l(self->m_);
        self->shown_.push_back({summary, body});
      }
      self->cv_.notify_all();
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex m_;
  std::condition_variable cv_;
  bool ready_ = false;
  std::vector<Shown> shown_;
};

TEST(Notification, ShowNotificationHandsTitleAndBodyOverUnchanged) {
  FakeNotificationServer server;
  testing::FakeApp app;
  // Covers plain ASCII, two empty strings, and multi-byte UTF-8: a two-byte letter and a four-byte
  // emoji in the title, right-to-left text in the body.
  const std::pair<std::string, std::string> cases[] = {
      {"Meeting", "Starts in five minutes"},
      {"", ""},
      {"Caf\xC3\xA9 \xF0\x9F\x8E\x89", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
  };
  for (auto& [title, body] : cases) ASSERT_TRUE(desktop::show_notification(app, title, body).ok());
  auto shown = server.wait_for(3);
  ASSERT_EQ(shown.size(), 3u);
  // Handed over in call order; the desktop may show them in any order, so compare as a set.
  std::multiset<std::pair<std::string, std::string>> got, want(std::begin(cases), std::end(cases));
  for (auto& s : shown) got.insert({s.title, s.body});
  EXPECT_EQ(got, want);
}

TEST(Notification, AnswersWithoutANotificationServer) {
  testing::FakeApp app;  // nobody owns the name: the command still succeeds
  EXPECT_TRUE(desktop::show_notification(app, "t", "b").ok());
}

TEST(Notification, ServiceNotifiesAndGrantsPermission) {
  FakeNotificationServer server;
  testing::FakeApp app;
  auto service = shell::make_notification_service();
  // Passes the bare command to handle() while the invoke carries the prefixed one, for example
  // "notify" and "plugin:notification|notify". The sink is shared with the responder, so the
  // answer can be awaited after handle() has returned.
  auto call = [&](const std::string& command, shell::Json body) {
    shell::Invoke inv;
    inv.command = "plugin:notification|" + command;
    inv.body.json = std::move(body);
    auto sink = std::make_shared<shell::RecordingSink>();
    EXPECT_TRUE(service->handle(app, command, inv, shell::Responder(sink))) << command;
    return sink->wait();
  };
  EXPECT_EQ(call("is_permission_granted", shell::Json::object()).value, true);
  EXPECT_EQ(call("request_permission", shell::Json::object()).value, "granted");
  EXPECT_TRUE(call("notify", {{"options", {{"title", "From page"}, {"body", "hello"}}}}).ok);
  auto shown = server.wait_for(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "From page");
  EXPECT_EQ(shown[0].body, "hello");
  EXPECT_NE(service->page_script().find("__CORVANTA_HOST__"), std::string::npos);
  shell::Invoke inv;
  // An unknown command is reported by a false return. The call helper is no use here, since it
  // expects true and then waits for an answer.
  EXPECT_FALSE(service->handle(app, "no_such_command", inv, shell::Responder()));
}

}  // namespace
}  // namespace corvanta
