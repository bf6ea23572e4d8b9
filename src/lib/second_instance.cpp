#include "lib/second_instance.h"

#include "shell/deep_links.h"

namespace corvanta::lib {

using shell::deep_link_args;

void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string&) {
  if (auto* w = app.window("main")) {
    (void)w->unminimize();
    (void)w->show();
    (void)w->set_focus();
  }
  auto links = deep_link_args(args);
  // Kept for the page's first listener: a link handed over while the interface is still starting
  // would otherwise be dropped, as nothing listens yet.
  if (!links.empty()) app.emit_kept("deep-link://new-url", shell::Json(links));
}

}  // namespace corvanta::lib
