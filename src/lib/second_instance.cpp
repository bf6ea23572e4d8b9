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
  if (!links.empty()) app.emit("deep-link://new-url", shell::Json(links));
}

}  // namespace corvanta::lib
