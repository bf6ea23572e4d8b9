#pragma once
// Assembles the application: services in registration order, managed state, the command
// dispatcher and the setup hook; `run` starts the event loop and returns the exit code.
#include <functional>
#include <memory>
#include <vector>

#include "common/result.h"
#include "shell/app.h"
#include "shell/context.h"
#include "shell/ipc.h"
#include "shell/service.h"

namespace corvanta::shell {

// The application's own commands: returns false when the name is unknown (the shell then rejects
// with "Command {} not found"); otherwise answers through `reply` exactly once.
using InvokeHandler = std::function<bool(App& app, Invoke& invoke, Responder reply)>;
using SetupHook = std::function<Status(App& app)>;
using ExitHook = std::function<void(App& app)>;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  Builder& service(ServicePtr service);
  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    pending_states_.push_back([state](App& app) { app.states().manage<T>(state); });
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  // Runs once when the application ends (also after a failed start), before the window closes,
  // the services shut down and the App is destroyed: threads that hold the App end here.
  Builder& on_exit(ExitHook hook);

  // Initialises the services in order, runs the setup hook and the event loop until the
  // application exits. Start-up failures print their fatal message and return non-zero.
  int run(Context context);

 private:
  std::vector<std::function<void(App&)>> pending_states_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvanta::shell
