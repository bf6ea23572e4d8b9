/*
 * Routes an invocation in two steps: the authority refuses it or grants a scope, then the
 * command's form picks a service or the application's handler. Services are held as plain
 * pointers, so they must outlive the router's use of them.
 */
#include "shell/bridge/invoke_router.h"

#include "shell/authority.h"
#include "shell/context.h"

namespace corvanta::shell::bridge {

bool split_plugin_command(const std::string& key, std::string& service, std::string& command) {
  static const std::string prefix = "plugin:";
  if (key.compare(0, prefix.size(), prefix) != 0) return false;
  auto bar = key.find('|', prefix.size());
  // The first bar splits, later ones stay in the command: "plugin:a|b|c" gives "a" and "b|c".
  if (bar == std::string::npos) return false;
  service = key.substr(prefix.size(), bar - prefix.size());
  command = key.substr(bar + 1);
  return !service.empty() && !command.empty();
}

void InvokeRouter::add_service(Service* service) {
  // emplace keeps the first service registered under a name.
  if (service) services_.emplace(service->name(), service);
}

Service* InvokeRouter::service(const std::string& name) const {
  auto it = services_.find(name);
  return it == services_.end() ? nullptr : it->second;
}

void InvokeRouter::dispatch(Invoke invoke, Responder reply) {
  const auto& authority = app_.context().authority;
  if (!authority) {
    reply.reject_text("Command " + invoke.command + " not allowed by ACL");
    return;
  }
  auto allowed = authority->check(
      AccessRequest{invoke.command, invoke.window_label, invoke.webview_label, invoke.page_url, app_origin_});
  if (!allowed) {
    reply.reject_text(allowed.error());
    return;
  }
  invoke.scope = std::move(*allowed);

  std::string svc, cmd;
  auto not_found = [&] { reply.reject_text("Command " + invoke.command + " not found"); };
  if (split_plugin_command(invoke.command, svc, cmd)) {
    Service* s = service(svc);
    if (!s || !s->handle(app_, cmd, invoke, reply)) not_found();
    return;
  }
  // A malformed key such as "plugin:sql" is answered as not found and does not reach the
  // application's handler.
  if (invoke.command.rfind("plugin:", 0) == 0 || !handler_ || !handler_(app_, invoke, reply)) not_found();
}

}  // namespace corvanta::shell::bridge
