/*
 * Collects services, hooks and a command handler through chained setters, then turns them into a
 * running application in one blocking call. That call opens the display, resolves the paths,
 * creates the app object and applies the managed states to it before a service can see it.
 * Services are initialised front to back, the setup hook follows, and the main loop runs until
 * exit. Teardown goes the opposite way, and a requested restart replaces the process image at the
 * very end.
 */
#include "shell/builder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <glib.h>

#include "platform/display.h"
#include "platform/memory.h"
#include "shell/app_impl.h"
#include "shell/services/event_service.h"
#include "shell/services/factories.h"
#include "shell/services/window_service.h"

namespace corvanta::shell {

struct Builder::Impl {
  std::vector<ServicePtr> services;
  InvokeHandler handler;
  SetupHook setup;
  ExitHook on_exit;
};

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Builder::~Builder() = default;

Builder& Builder::service(ServicePtr service) {
  impl_->services.push_back(std::move(service));
  return *this;
}
// A second call replaces the earlier handler, as with both hooks below; only services accumulate.
Builder& Builder::invoke_handler(InvokeHandler handler) {
  impl_->handler = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  impl_->setup = std::move(hook);
  return *this;
}
Builder& Builder::on_exit(ExitHook hook) {
  impl_->on_exit = std::move(hook);
  return *this;
}

namespace {

// Splits on the NUL after each argument, so "a\0\0b\0" gives "a", "" and "b": empty arguments
// survive. An unreadable file gives an empty list.
std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

void fatal(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

int Builder::run(Context context) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe or socket is an error value, not a death
  const bool display_open = platform::open_display();
  if (!display_open) {
    fatal("error while running the application: the application could not be run: cannot open the display");
    return 1;
  }
  // Copied out now, since `context` is moved into the app below.
  const std::string identifier = context.config.identifier.empty() ? "com.vorlumex.corvanta" : context.config.identifier;
  auto paths = resolve_app_paths(identifier);
  if (!paths) {
    fatal("error while running the application: the application could not be run: " + paths.error());
    return 1;
  }
  auto argv = own_command_line();
  auto app = std::make_unique<AppImpl>(std::move(context), std::move(*paths), argv, impl_->handler);
  for (auto& apply : pending_states_) apply(*app);

  // The shell's own services come first, then the application's list in its order.
  std::vector<ServicePtr> services = make_core_services();
  services.push_back(make_window_service());
  services.push_back(make_event_service());
  for (auto& s : impl_->services) services.push_back(std::move(s));
  impl_->services.clear();
  for (auto& s : services) app->add_service(s.get());

  // Counts the services whose init succeeded. If the third one fails it stays at 2, so teardown
  // shuts down index 1, then 0, and leaves the failed one alone.
  size_t started = 0;
  auto stop_services = [&] {
    if (impl_->on_exit) impl_->on_exit(*app);
    app->close_window();
    while (started > 0) services[--started]->shutdown();
  };

  for (; started < services.size();) {
    Service& s = *services[started];
    auto st = s.init(*app);
    if (!st) {
      fatal("error while running the application: the application could not be run: failed to initialise service " +
            s.name() + ": " + st.error());
      stop_services();
      return 1;
    }
    ++started;
    // A service may ask for exit during its init; later services, the setup hook and the loop are
    // then skipped.
    if (app->exit_requested()) {
      stop_services();
      return app->exit_code();
    }
  }

  if (impl_->setup) {
    auto st = impl_->setup(*app);
    if (!st) {
      fatal("Failed to setup app: error encountered during setup hook: " + st.error());
      app->abandon_window();
      stop_services();
      return 1;
    }
  }
  for (auto& s : services) s->ready(*app);
  // Start-up's temporary buffers (the context, the migrations, the first page's decoded modules)
  // are freed once the first screen has loaded; then hand the free heap back, so the idle host
  // keeps only what it uses.
  g_timeout_add_seconds(
      5,
      [](gpointer) -> gboolean {
        platform::return_free_heap();
        return G_SOURCE_REMOVE;
      },
      nullptr);

  app->run_loop();

  // Everything needed after teardown is copied out before the app is destroyed.
  const int code = app->exit_code();
  const bool restart = app->restart_requested();
  stop_services();
  std::vector<std::string> restart_args = app->argv();
  std::string exe = app->paths().executable;
  app.reset();
  services.clear();
  if (restart && !exe.empty() && !restart_args.empty()) {
    std::vector<char*> cargv;
    for (auto& a : restart_args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // Returns only on failure. The pointers refer into `restart_args`, which must stay unchanged
    // until here.
    execv(exe.c_str(), cargv.data());
    fatal("error while restarting the application: " + std::string(std::strerror(errno)));
    return 1;
  }
  return code;
}

}  // namespace corvanta::shell
