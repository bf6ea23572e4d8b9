// The host's start-up, in its fixed order: migrations, services (single instance first), managed
// capture states, dispatcher and setup hook, the compiled-in context on its own thread, then the
// shell's event loop.
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "config/identity.h"
#include "config/profile.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"
#include "lib/context.h"
#include "lib/invoke_handler.h"
#include "lib/migrations.h"
#include "lib/port.h"
#include "lib/second_instance.h"
#include "lib/setup.h"
#include "lib/stop_captures.h"
#include "media/states.h"
#include "platform/memory.h"
#include "shell/app.h"
#include "shell/builder.h"
#include "shell/services/factories.h"

namespace corvanta {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

int fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

struct ContextJob {
  std::shared_ptr<shell::AssetProvider> assets;
  std::optional<shell::Context> context;
  std::string failure;
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // Nothing may unwind out of a thread entry.
  try {
    job->context = lib::build_app_context(std::move(job->assets), config::profile());
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it.
Result<shell::Context> build_context_on_own_thread(std::shared_ptr<shell::AssetProvider> assets) {
  ContextJob job{std::move(assets), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_t thread;
  bool created = pthread_attr_init(&attr) == 0;
  created = created && pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
            pthread_create(&thread, &attr, build_context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return err("unable to create thread with 8MiB stack");
  pthread_setname_np(thread, "context-build");
  pthread_join(thread, nullptr);
  if (!job.context) return err("building the generated application context failed during creation: " + job.failure);
  return std::move(*job.context);
}

}  // namespace

int run(int argc, char** argv) {
  platform::share_one_heap();

  // 1. The local database's schema.
  auto migrations = lib::migrations();

  // 2-3. The builder; the single-instance guard before any other service, so a second launch
  // hands over and ends before anything else starts.
  shell::Builder builder;
  builder.service(shell::make_single_instance_service(argc, argv, lib::on_second_instance));

  // 4. A free loopback port, bound at once so nothing can take it before the server starts. The
  // last run's port comes first; the setup hook records the new one once this instance serves.
  const std::string port_file = lib::port_file_path(shell::app_config_dir(std::string(config::kIdentifier)));
  auto port = lib::pick_unused_port(lib::read_previous_port(port_file));
  if (!port) return fatal(port.error());
  auto server = lib::AssetServer::bind(*port);
  if (!server) return fatal(server.error());

  // 5. The remaining services, in this order.
  builder.service(lib::make_asset_server_service(*server));
  builder.service(shell::make_process_service());
  builder.service(shell::make_updater_service());
  builder.service(shell::make_sql_service(std::string(config::kDatabaseUrl), std::move(migrations)));
  builder.service(shell::make_http_service());
  builder.service(shell::make_opener_service(true));
  builder.service(shell::make_dialog_service());
  builder.service(shell::make_notification_service());
  builder.service(shell::make_deep_link_service(argc, argv));
  builder.service(shell::make_clipboard_service());

  // 6. Managed capture states.
  builder.manage(std::make_shared<media::CameraState>());
  builder.manage(std::make_shared<media::MicrophoneState>());
  builder.manage(std::make_shared<media::ScreenShareState>());

  // 7. Dispatcher, then the setup hook (it keeps only the port).
  builder.invoke_handler(lib::invoke_handler);
  builder.setup([p = *port](shell::App& app) { return lib::setup_app(app, p); });
  builder.on_exit(lib::stop_captures);

  // 8. The compiled-in context, on its own thread.
  auto context = build_context_on_own_thread(lib::make_table_asset_provider(lib::embedded_asset_table(), true));
  if (!context) return fatal(context.error());

  // 9. Initialise the services and run the event loop.
  return builder.run(std::move(*context));
}

}  // namespace corvanta
