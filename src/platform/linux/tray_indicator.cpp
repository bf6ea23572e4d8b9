// Tray icon over libayatana-appindicator (a StatusNotifierItem with a dbusmenu menu).
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/tray.h"

namespace corvanta::platform {

namespace {

struct ItemData {
  std::string id;
  std::shared_ptr<std::function<void(const std::string&)>> handler;
};

class IndicatorTray : public Tray {
 public:
  ~IndicatorTray() override {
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
    return {};
  }

 private:
  static void activated(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<ItemData*>(data);
    if (*item->handler) (*item->handler)(item->id);
  }

  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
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
