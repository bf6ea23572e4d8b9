#pragma once
// A built-in service: answers the page's "plugin:<name>|<command>" invocations after the access
// check. Services initialise in registration order when the shell runs.
#include <memory>
#include <string>

#include "common/result.h"
#include "shell/ipc.h"

namespace corvanta::shell {

class App;

class Service {
 public:
  virtual ~Service() = default;
  // The name in "plugin:<name>|<command>" ("sql", "http", "clipboard-manager", "window", ...).
  virtual std::string name() const = 0;
  // Called once, in registration order, before the event loop starts. An error ends start-up.
  virtual Status init(App& app) {
    (void)app;
    return {};
  }
  // Called after the setup hook has created the main window; most services need nothing here.
  virtual void ready(App& app) { (void)app; }
  // Handles `command` (the part after "|"); answers through `reply` exactly once, on any thread.
  // Returns false when the service has no such command.
  virtual bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) = 0;
  // Script the service adds to every page (for example link interception); empty for none.
  virtual std::string page_script() const { return {}; }
  // Called on the way out (Quit, window closed), in reverse registration order.
  virtual void shutdown() {}
};

using ServicePtr = std::unique_ptr<Service>;

}  // namespace corvanta::shell
