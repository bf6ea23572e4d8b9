#include "lib/setup.h"

#include <memory>
#include <string>

#include "lib/port.h"
#include "platform/scheme_registration.h"
#include "platform/tray.h"
#include "shell/context.h"

namespace corvanta::lib {

namespace {

// Keeps the tray icon alive for the life of the application.
struct TrayHolder {
  std::unique_ptr<platform::Tray> tray;
};

std::string product_name(const shell::App& app) {
  const auto& name = app.context().config.product_name;
  return name.empty() ? "Corvanta" : name;
}

// The indicator takes its image from a file: the default window icon written as a PNG. Without
// an icon the theme's generic application icon stands in.
std::string tray_icon_path(shell::App& app) {
  const auto& icon = app.context().default_icon;
  if (!icon || icon->width <= 0 || icon->height <= 0) return "application-x-executable";
  std::string path = app.paths().cache_dir + "/tray/corvanta-tray.png";
  if (!platform::write_png(path, icon->width, icon->height, icon->rgba)) return "application-x-executable";
  return path;
}

}  // namespace

void on_tray_menu_event(shell::App& app, const std::string& id) {
  if (id == "quit") app.exit(0);
}

Status setup_app(shell::App& app, std::uint16_t port) {
  const std::string name = product_name(app);
  // Only the instance that serves gets here (a second launch has handed over and ended), so the
  // kept port is never one that another instance holds. A failed write only costs the next start
  // its usual origin.
  (void)write_previous_port(port_file_path(app.paths().config_dir), port);

  // The tray and the scheme go first, the browser last: a failure of either ends start-up before
  // the browser exists, so no window can map. Started first, the browser mapped its window while a
  // loaded machine still initialised the toolkit for the tray, and a failed registration then
  // flashed a window that was closed at once.
  platform::TraySpec tray;
  tray.id = "corvanta";
  tray.icon_path = tray_icon_path(app);
  tray.tooltip = name;
  tray.menu = {platform::TrayMenuItem{"quit", "Quit", true}};
  tray.on_menu_event = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  auto created = platform::create_tray(std::move(tray));
  if (!created) return std::move(created).take_error();
  auto holder = std::make_shared<TrayHolder>();
  holder->tray = std::move(*created);
  app.states().manage<TrayHolder>(holder);

  platform::SchemeRegistration reg;
  reg.scheme = "corvanta";
  reg.desktop_file = "corvanta.desktop";
  reg.app_name = name;
  reg.executable = app.paths().executable;
  if (auto s = platform::register_url_scheme(reg); !s) return s;

  shell::WindowSpec spec;
  spec.label = "main";
  spec.url = "http://localhost:" + std::to_string(port);
  spec.title = name;
  spec.maximized = true;
  spec.inner = {1200, 800};
  spec.min_inner = {800, 600};
  spec.devtools = false;
  spec.native_drag_drop = false;
  auto window = app.create_window(spec);
  if (!window) return std::move(window).take_error();

  return {};
}

}  // namespace corvanta::lib
