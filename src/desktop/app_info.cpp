// get_app_info and get_deep_link: the program's identity and the links it was started with.
#include "desktop/desktop.h"
#include "shell/context.h"

namespace corvanta::desktop {

// Version of the desktop shell this host is built on.
inline constexpr char kShellVersion[] = "2.12.5";

shell::Json get_app_info(shell::App& app) {
  const auto& pkg = app.context().package;
  std::string version = pkg.version;
  if (version.empty())
    version = std::to_string(pkg.major) + "." + std::to_string(pkg.minor) + "." + std::to_string(pkg.patch);
  // Replies keep insertion order: the members are written in sorted key order.
  shell::Json info = shell::Json::object();
  info["name"] = pkg.name;
  info["shellVersion"] = kShellVersion;
  info["version"] = version;
  return info;
}

Result<std::vector<std::string>> get_deep_link(shell::App& app) { return app.deep_links(); }

}  // namespace corvanta::desktop
