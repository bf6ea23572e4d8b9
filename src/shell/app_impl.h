#pragma once
// The application handle the builder creates: main-thread queue on the GLib loop, worker pool,
// folders, events, and the browser window.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>

#include "common/task_pool.h"
#include "shell/app.h"
#include "shell/bridge/bridge_script.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/invoke_router.h"
#include "shell/bridge/raw_endpoint.h"
#include "shell/browser/browser_host.h"
#include "shell/context.h"

namespace corvanta::shell {

// The application's folders from the XDG base directories (created; the configuration folder 0700).
Result<AppPaths> resolve_app_paths(const std::string& identifier);

class AppImpl : public App {
 public:
  AppImpl(Context context, AppPaths paths, std::vector<std::string> argv, InvokeHandler handler);
  ~AppImpl() override;

  void emit(const std::string& event, const Json& payload) override;
  void emit_latest(const std::string& event, const Json& payload) override;
  void emit_kept(const std::string& event, const Json& payload) override;
  Window* window(const std::string& label) override;
  Result<Window*> create_window(const WindowSpec& spec) override;
  void post(std::function<void()> fn) override;
  TaskPool& tasks() override { return *pool_; }
  void exit(int code) override;
  void restart() override;
  const AppPaths& paths() const override { return paths_; }
  const Context& context() const override { return context_; }
  std::vector<std::string> deep_links() const override;

  // Builder side.
  void add_service(Service* service);
  void run_loop();
  bool exit_requested() const { return exit_requested_.load(); }
  int exit_code() const { return exit_code_.load(); }
  bool restart_requested() const { return restart_requested_.load(); }
  const std::vector<std::string>& argv() const { return argv_; }
  bool test_mode() const;
  // Closes the browser (before the services shut down).
  void close_window();
  // For a start-up that fails after the window was asked for: no window may ever show.
  void abandon_window();
  bridge::InvokeRouter& router() { return router_; }
  std::shared_ptr<bridge::EventHub> events() { return hub_; }

 private:
  static gboolean run_posted(gpointer self);
  static gboolean on_stop_signal(gpointer self);
  std::vector<guint> signal_sources_;
  void watch_socket(std::shared_ptr<SocketLink> link, std::uint64_t connection);
  void unwatch_socket();
  guint socket_watch_ = 0;  // the main loop's watch on the command socket's input
  void open_url_externally(const std::string& url);

  Context context_;
  AppPaths paths_;
  std::vector<std::string> argv_;
  std::vector<Service*> services_;
  bridge::InvokeRouter router_;
  std::shared_ptr<bridge::EventHub> hub_ = std::make_shared<bridge::EventHub>();
  std::shared_ptr<bridge::RawEndpoint> raw_;
  std::unique_ptr<browser::BrowserHost> host_;

  GMainLoop* loop_ = nullptr;
  std::mutex post_m_;
  std::deque<std::function<void()>> posted_;
  bool post_scheduled_ = false;
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
  std::atomic<bool> restart_requested_{false};
  // Last member: its destructor finishes queued tasks while everything they may use still exists.
  std::unique_ptr<TaskPool> pool_ = std::make_unique<TaskPool>();
};

}  // namespace corvanta::shell
