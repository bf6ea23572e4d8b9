#pragma once
// Where an invocation goes once it reached the host: the access check, then the built-in service
// named in "plugin:<service>|<command>", or the application's own invoke handler.
#include <functional>
#include <map>
#include <string>

#include "shell/builder.h"
#include "shell/ipc.h"
#include "shell/service.h"

namespace corvanta::shell::bridge {

class InvokeRouter {
 public:
  InvokeRouter(App& app, InvokeHandler handler) : app_(app), handler_(std::move(handler)) {}

  void add_service(Service* service);
  Service* service(const std::string& name) const;
  void set_app_origin(std::string origin) { app_origin_ = std::move(origin); }
  const std::string& app_origin() const { return app_origin_; }

  // Checks and routes; every path answers `reply` (services and the handler answer themselves).
  void dispatch(Invoke invoke, Responder reply);

 private:
  App& app_;
  InvokeHandler handler_;
  std::map<std::string, Service*> services_;
  std::string app_origin_;
};

// "plugin:sql|load" → {"sql", "load"}; false for an application command.
bool split_plugin_command(const std::string& key, std::string& service, std::string& command);

}  // namespace corvanta::shell::bridge
