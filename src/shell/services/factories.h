#pragma once
// The built-in services start-up registers, one factory each; every service lives in its own
// files under src/shell/services (or src/lib for the asset server).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/service.h"

namespace corvanta::shell {

// One migration handed to the SQL service; applied in ascending version, never edited once released.
struct SqlMigration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;
  enum class Kind { Up } kind = Kind::Up;
};

// Runs on the main thread for every later launch, with its command line (program path first) and
// working folder.
using SecondInstanceHandler = std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;
ServicePtr make_single_instance_service(int argc, char** argv, SecondInstanceHandler on_second_instance);
ServicePtr make_process_service();
ServicePtr make_updater_service();
ServicePtr make_sql_service(std::string connection, std::vector<SqlMigration> migrations);
ServicePtr make_http_service();
ServicePtr make_opener_service(bool intercept_links);
ServicePtr make_dialog_service();
ServicePtr make_notification_service();
ServicePtr make_deep_link_service(int argc, char** argv);
ServicePtr make_clipboard_service();

// Services of the shell itself ("app", "path", "image", "menu", "tray", "resources", "webview",
// "window", "event"), registered by the builder before the application's own list.
std::vector<ServicePtr> make_core_services();

}  // namespace corvanta::shell
