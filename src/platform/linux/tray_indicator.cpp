// Tray icon over libayatana-appindicator (a StatusNotifierItem with a dbusmenu menu).
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/tray.h"

namespace corvanta::platform {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Where the library exports an item (seen on the bus; it offers no call that names it).
constexpr const char* kItemPathPrefix = "/org/ayatana/NotificationItem/";
constexpr guint kSettleMs = 1000;
constexpr int kAttempts = 5;

// The indicator library takes its bus connection and the panel's watcher from two separate
// asynchronous replies. When the watcher's arrives first (a busy machine completes them in either
// order) it tries to reach the watcher without a connection (GLib logs "g_dbus_proxy_new:
// assertion 'G_IS_DBUS_CONNECTION (connection)' failed") and never tries again: the item is
// exported but never registered, so no panel shows it. Once the loop runs, this looks after a
// settle time and, if the library is still not connected while a watcher is present and our item
// is exported, registers the item with the watcher itself, from the same connection (the bus
// identifies an item by its sender). Every step is asynchronous: the main loop never waits.
class RegistrationCheck : public std::enable_shared_from_this<RegistrationCheck> {
 public:
  RegistrationCheck(AppIndicator* indicator, std::string item_path)
      : indicator_(indicator), item_path_(std::move(item_path)), cancel_(g_cancellable_new()) {}
  RegistrationCheck(const RegistrationCheck&) = delete;
  RegistrationCheck& operator=(const RegistrationCheck&) = delete;
  ~RegistrationCheck() {
    if (bus_) g_object_unref(bus_);
    g_object_unref(cancel_);
  }

  void start() { schedule(kSettleMs); }

  // The tray is going: nothing more is sent, and replies still on their way end here. The
  // indicator is not kept alive by this (the tray releases it before its menu).
  void stop() {
    if (timer_) g_source_remove(std::exchange(timer_, 0));
    g_cancellable_cancel(cancel_);
    indicator_ = nullptr;
  }

 private:
  using Held = std::shared_ptr<RegistrationCheck>;
  using Step = void (RegistrationCheck::*)(GVariant* reply);

  bool connected() const {
    if (!indicator_) return true;  // stopped: nothing left to do
    gboolean on = FALSE;
    g_object_get(indicator_, "connected", &on, nullptr);
    return on != FALSE;
  }

  void schedule(guint ms) {
    timer_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
          auto& self = **static_cast<Held*>(data);
          self.timer_ = 0;
          self.look();
          return G_SOURCE_REMOVE;
        },
        new Held(shared_from_this()), [](gpointer data) { delete static_cast<Held*>(data); });
  }

  // Another look later, while the library may still be exporting the item.
  void again() {
    if (++attempt_ < kAttempts && !g_cancellable_is_cancelled(cancel_)) schedule(kSettleMs << attempt_);
  }

  void look() {
    if (connected()) return;
    if (bus_) {
      ask_watcher();
      return;
    }
    g_bus_get(
        G_BUS_TYPE_SESSION, cancel_,
        [](GObject*, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Held> held(static_cast<Held*>(data));
          GDBusConnection* bus = g_bus_get_finish(res, nullptr);
          if (!bus) return;
          if (g_cancellable_is_cancelled((*held)->cancel_)) {
            g_object_unref(bus);
            return;
          }
          (*held)->bus_ = bus;
          (*held)->ask_watcher();
        },
        new Held(shared_from_this()));
  }

  // One asynchronous call; `next` gets the reply, or is not called when the call failed.
  void call(const char* dest, const char* path, const char* iface, const char* method, GVariant* params,
            const GVariantType* reply_type, Step next) {
    struct Pending {
      Held self;
      Step next;
    };
    g_dbus_connection_call(
        bus_, dest, path, iface, method, params, reply_type, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, cancel_,
        [](GObject* src, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Pending> p(static_cast<Pending*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, nullptr);
          if (!reply) {
            // No watcher, or an item not exported yet: the library still registers by itself when
            // a watcher appears later; a missing item is looked for again.
            if (p->next == &RegistrationCheck::on_item && !g_cancellable_is_cancelled(p->self->cancel_)) p->self->again();
            return;
          }
          if (!g_cancellable_is_cancelled(p->self->cancel_) && !p->self->connected()) ((*p->self).*(p->next))(reply);
          g_variant_unref(reply);
        },
        new Pending{shared_from_this(), next});
  }

  void ask_watcher() {
    call(kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
         g_variant_new("(ss)", kWatcherName, "RegisteredStatusNotifierItems"), G_VARIANT_TYPE("(v)"),
         &RegistrationCheck::on_listed);
  }

  // A watcher answered. Listed items read "<bus name><object path>" or just the bus name.
  void on_listed(GVariant* reply) {
    GVariant* list = nullptr;
    g_variant_get(reply, "(v)", &list);
    const char* self = g_dbus_connection_get_unique_name(bus_);
    bool listed = false;
    if (self && g_variant_is_of_type(list, G_VARIANT_TYPE_STRING_ARRAY)) {
      GVariantIter it;
      const gchar* entry = nullptr;
      g_variant_iter_init(&it, list);
      while (!listed && g_variant_iter_next(&it, "&s", &entry)) listed = g_str_has_prefix(entry, self);
    }
    g_variant_unref(list);
    if (listed) return;
    // Only an item the library really exported is handed to the watcher.
    call(g_dbus_connection_get_unique_name(bus_), item_path_.c_str(), "org.freedesktop.DBus.Properties", "Get",
         g_variant_new("(ss)", kItemInterface, "Id"), G_VARIANT_TYPE("(v)"), &RegistrationCheck::on_item);
  }

  void on_item(GVariant*) {
    call(kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem", g_variant_new("(s)", item_path_.c_str()),
         nullptr, &RegistrationCheck::on_registered);
  }

  void on_registered(GVariant*) {}

  AppIndicator* indicator_;
  std::string item_path_;
  GCancellable* cancel_;
  GDBusConnection* bus_ = nullptr;
  guint timer_ = 0;
  int attempt_ = 0;
};

struct ItemData {
  std::string id;
  std::shared_ptr<std::function<void(const std::string&)>> handler;
};

class IndicatorTray : public Tray {
 public:
  ~IndicatorTray() override {
    if (check_) check_->stop();
    if (indicator_) {
      app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator_);
    }
    if (menu_) {
      gtk_widget_destroy(menu_);
      g_object_unref(menu_);
    }
  }

  Status init(TraySpec spec) {
    auto handler = std::make_shared<std::function<void(const std::string&)>>(std::move(spec.on_menu_event));
    menu_ = gtk_menu_new();
    if (!menu_) return err("failed to create the tray menu");
    g_object_ref_sink(menu_);
    for (const auto& item : spec.menu) {
      GtkWidget* w = gtk_menu_item_new_with_label(item.text.c_str());
      if (!w) return err("failed to create the tray menu item " + item.id);
      gtk_widget_set_sensitive(w, item.enabled);
      items_.push_back(std::make_unique<ItemData>(ItemData{item.id, handler}));
      g_signal_connect(w, "activate", G_CALLBACK(&IndicatorTray::activated), items_.back().get());
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), w);
      gtk_widget_show(w);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    indicator_ = app_indicator_new(spec.id.c_str(), spec.icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!indicator_) return err("failed to create the tray icon");
    app_indicator_set_icon_full(indicator_, spec.icon_path.c_str(), spec.tooltip.c_str());
    app_indicator_set_title(indicator_, spec.tooltip.c_str());
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    check_ = std::make_shared<RegistrationCheck>(indicator_, kItemPathPrefix + spec.id);
    check_->start();
    return {};
  }

 private:
  static void activated(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<ItemData*>(data);
    if (*item->handler) (*item->handler)(item->id);
  }

  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::shared_ptr<RegistrationCheck> check_;
  std::vector<std::unique_ptr<ItemData>> items_;
};

}  // namespace

Result<std::unique_ptr<Tray>> create_tray(TraySpec spec) {
  if (!ensure_toolkit()) return err("failed to create the tray icon");  // the menu is a GTK widget
  auto tray = std::make_unique<IndicatorTray>();
  if (auto s = tray->init(std::move(spec)); !s) return std::move(s).take_error();
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace corvanta::platform
