#include "shell/app_impl.h"

#include <cerrno>
#include <csignal>

#include <glib-unix.h>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

#include "common/os_error.h"
#include "config/test_settings.h"
#include "media/camera_commands.h"
#include "shell/asset_hooks.h"
#include "shell/authority.h"
#include "shell/deep_links.h"
#include "shell/http/body_outlets.h"
#include "shell/bridge/bridge_message.h"

namespace corvanta::shell {

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? std::string(v) : fallback;
}

Status make_dir(const std::string& path, mode_t mode) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return err("cannot create " + path + ": " + ec.message());
  if (mode && chmod(path.c_str(), mode) != 0) return err("cannot protect " + path + ": " + last_os_error_text());
  return {};
}

std::string home_dir() {
  const char* home_env = std::getenv("HOME");
  return home_env && *home_env ? home_env : "/tmp";
}

}  // namespace

std::string app_config_dir(const std::string& identifier) {
  return env_or("XDG_CONFIG_HOME", home_dir() + "/.config") + "/" + identifier;
}

Result<AppPaths> resolve_app_paths(const std::string& identifier) {
  const std::string home = home_dir();
  AppPaths p;
  p.config_dir = app_config_dir(identifier);
  p.data_dir = env_or("XDG_DATA_HOME", home + "/.local/share") + "/" + identifier;
  p.cache_dir = env_or("XDG_CACHE_HOME", home + "/.cache") + "/" + identifier;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  p.executable = ec ? std::string() : exe.string();
  if (auto st = make_dir(p.config_dir, 0700); !st) return std::move(st).take_error();
  if (auto st = make_dir(p.data_dir, 0); !st) return std::move(st).take_error();
  if (auto st = make_dir(p.cache_dir, 0); !st) return std::move(st).take_error();
  return p;
}

AppImpl::AppImpl(Context context, AppPaths paths, std::vector<std::string> argv, InvokeHandler handler)
    : context_(std::move(context)), paths_(std::move(paths)), argv_(std::move(argv)), router_(*this, std::move(handler)) {
  loop_ = g_main_loop_new(nullptr, FALSE);
  states().manage<bridge::EventHub>(hub_);
  // Asked to stop from outside: leave the loop so the browser and the services close properly.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    signal_sources_.push_back(g_unix_signal_add(sig, &AppImpl::on_stop_signal, this));
}

gboolean AppImpl::on_stop_signal(gpointer self) {
  static_cast<AppImpl*>(self)->exit(0);
  return G_SOURCE_CONTINUE;
}

AppImpl::~AppImpl() {
  close_window();
  pool_.reset();
  host_.reset();
  for (guint id : signal_sources_) g_source_remove(id);
  unwatch_socket();
  if (loop_) g_main_loop_unref(loop_);
}

// The command socket is read right here, on the main loop, as its input arrives: a hand-over from
// the server's thread would wake two threads for every call instead of one. The watch may run
// again inside a call that waits in a nested loop (a modal dialog), as the binding's calls do:
// messages leave one queue, so their order stays. Not blocking it during its own turn also
// spares GLib taking the descriptor out of the poll and back, which woke the loop once more per
// call.
void AppImpl::watch_socket(std::shared_ptr<SocketLink> link, std::uint64_t connection) {
  unwatch_socket();
  struct Watch {
    AppImpl* app;
    std::shared_ptr<SocketLink> link;
    std::uint64_t connection;
    guint id = 0;
    std::deque<std::pair<bool, std::string>> inbox;
  };
  using Held = std::shared_ptr<Watch>;
  auto take = [](gint, GIOCondition, gpointer data) -> gboolean {
    Held w = *static_cast<Held*>(data);  // a nested turn may end the watch under this one
    bool open = w->link->read([&w](bool binary, std::string payload) { w->inbox.emplace_back(binary, std::move(payload)); });
    while (!w->inbox.empty()) {
      auto [binary, payload] = std::move(w->inbox.front());
      w->inbox.pop_front();
      if (w->app->host_) w->app->host_->socket_message(w->connection, binary, std::move(payload));
    }
    // The replies leave now, not a loop turn later.
    if (w->app->host_) w->app->host_->flush_page();
    if (open) return G_SOURCE_CONTINUE;
    if (w->app->socket_watch_ == w->id) w->app->socket_watch_ = 0;
    return G_SOURCE_REMOVE;
  };
  auto* held = new Held(std::make_shared<Watch>(Watch{this, std::move(link), connection, 0, {}}));
  Watch& w = **held;
  GSource* source = g_unix_fd_source_new(w.link->descriptor(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_can_recurse(source, TRUE);
  g_source_set_callback(source, G_SOURCE_FUNC(+take), held, [](gpointer data) { delete static_cast<Held*>(data); });
  w.id = socket_watch_ = g_source_attach(source, nullptr);
  g_source_unref(source);
  // What came in with the secret is in already: it would wake nobody.
  if (!take(w.link->descriptor(), G_IO_IN, held)) g_source_remove(w.id);
}

void AppImpl::unwatch_socket() {
  if (socket_watch_) g_source_remove(std::exchange(socket_watch_, 0));
}

bool AppImpl::test_mode() const {
  for (auto& a : argv_)
    if (a == "--test-mode") return true;
  return false;
}

void AppImpl::add_service(Service* service) {
  services_.push_back(service);
  router_.add_service(service);
}

void AppImpl::emit(const std::string& event, const Json& payload) { hub_->emit(event, payload, false); }
void AppImpl::emit_latest(const std::string& event, const Json& payload) { hub_->emit(event, payload, true); }
void AppImpl::emit_kept(const std::string& event, const Json& payload) { hub_->emit_kept(event, payload); }

Window* AppImpl::window(const std::string& label) {
  if (!host_ || label != "main") return nullptr;
  return host_->window();
}

std::vector<std::string> AppImpl::deep_links() const { return shell::current_deep_links(); }

void AppImpl::post(std::function<void()> fn) {
  // Already on the running loop's thread: run now. A caller there that waits for its posted work
  // (list-cameras' access gate, dialogs) would otherwise wait for itself.
  if (g_main_context_is_owner(g_main_context_default())) {
    if (fn) fn();
    return;
  }
  std::lock_guard l(post_m_);
  posted_.push_back(std::move(fn));
  if (!post_scheduled_) {
    post_scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &AppImpl::run_posted, this, nullptr);
  }
}

gboolean AppImpl::run_posted(gpointer self_ptr) {
  auto* self = static_cast<AppImpl*>(self_ptr);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard l(self->post_m_);
    batch.swap(self->posted_);
    self->post_scheduled_ = false;
  }
  for (auto& fn : batch)
    if (fn) fn();
  // Replies made by this batch leave together now, in one evaluation.
  if (self->host_) self->host_->flush_page();
  return G_SOURCE_REMOVE;
}

void AppImpl::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_) g_main_loop_quit(loop_);
}

void AppImpl::restart() {
  restart_requested_ = true;
  exit(0);
}

void AppImpl::run_loop() {
  if (exit_requested_) return;
  g_main_loop_run(loop_);
}

void AppImpl::open_url_externally(const std::string& url) {
  Service* opener = router_.service("opener");
  if (!opener) return;
  Invoke invoke;
  invoke.command = "plugin:opener|open_url";
  invoke.body.json = Json{{"url", url}};
  invoke.page_url = router_.app_origin() + "/";
  if (context_.authority) {
    auto scope = context_.authority->check(
        AccessRequest{invoke.command, invoke.window_label, invoke.webview_label, invoke.page_url, router_.app_origin()});
    if (scope) invoke.scope = std::move(*scope);
  }
  auto sink = std::make_shared<RecordingSink>();
  opener->handle(*this, "open_url", invoke, Responder(sink));
}

Result<Window*> AppImpl::create_window(const WindowSpec& spec) {
  if (host_) return err("a window labelled " + spec.label + " already exists");
  const std::string origin = bridge::origin_of(spec.url);
  if (origin.empty()) return err("invalid window address " + spec.url);
  router_.set_app_origin(origin);

  browser::HostConfig cfg;
  cfg.label = spec.label;
  cfg.spec = spec;
  cfg.app_origin = origin;
  cfg.names = bridge::make_bridge_names(origin);
  std::vector<std::string> scripts;
  for (auto* s : services_) scripts.push_back(s->page_script());
  // The page offers its end-to-end test hooks only when it sees this mark, set in test mode alone.
  if (test_mode()) {
    scripts.push_back(R"(Object.defineProperty(window, "__CORVANTA_TEST_MODE__", { value: true });)");
    scripts.push_back(config::test_settings_page_script(config::profile(), config::test_settings()));
  }
  cfg.document_script = bridge::bridge_script(cfg.names, scripts);
  cfg.launch.url = spec.url;
  cfg.launch.profile_dir = paths_.data_dir + "/webview";
  cfg.launch.as_root = geteuid() == 0;
  cfg.launch.test_mode = test_mode();
  cfg.launch.system_media = test_mode() && config::test_settings().system_media;
  cfg.launch.no_camera = test_mode() && config::test_settings().no_camera;
  if (cfg.launch.no_camera) media::set_camera_device_dir("/nonexistent");
  std::error_code ec;
  std::filesystem::create_directories(cfg.launch.profile_dir, ec);
  // A port file left by an earlier run would point test tools at a dead port.
  std::filesystem::remove(cfg.launch.profile_dir + "/DevToolsActivePort", ec);
  if (auto written = browser::write_profile_preferences(cfg.launch.profile_dir); !written)
    std::fprintf(stderr, "%s\n", written.error().c_str());

  browser::HostHooks hooks;
  hooks.post = [this](std::function<void()> fn) { post(std::move(fn)); };
  hooks.invoke = [this](Invoke inv, Responder reply) { router_.dispatch(std::move(inv), std::move(reply)); };
  hooks.page_reset = [hub = hub_] { hub->page_reset(); };
  hooks.page_ready = [hub = hub_](bridge::EventHub::Sender send, bridge::EventHub::Busy busy) {
    hub->page_ready(std::move(send), std::move(busy));
  };
  hooks.open_url = [this](const std::string& url) { open_url_externally(url); };
  hooks.post_after = [](int delay_ms, std::function<void()> fn) {
    auto* held = new std::function<void()>(std::move(fn));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay_ms),
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  };
  hooks.closed = [this] { exit(0); };

  raw_ = std::make_shared<bridge::RawEndpoint>(cfg.names.secret, origin, [this](Invoke inv, Responder reply) {
    post([this, inv = std::move(inv), reply]() mutable { router_.dispatch(std::move(inv), reply); });
  });

  // The hooks are in place before the browser can ask for the first page.
  auto latch = std::make_shared<browser::Latch>();
  cfg.installed = latch;
  auto& hooks_slot = shell::asset_hooks();
  hooks_slot.ipc = [raw = raw_](shell::RawRequest r) { return raw->handle(std::move(r)); };
  hooks_slot.ipc_admit = [raw = raw_](const shell::RawRequest& head) { return raw->admit(head); };
  hooks_slot.body = [raw = raw_](const shell::RawRequest& head) -> std::optional<shell::StreamedBody> {
    if (!raw->proven(head)) return std::nullopt;
    return http::body_outlets().take(head.path.substr(std::string_view(shell::kBodyPathPrefix).size()));
  };
  hooks_slot.html_gate = [latch] { latch->wait(15000); };
  // The command socket: its events reach the browser host on the main thread, in order.
  hooks_slot.socket.origin = origin;
  hooks_slot.socket.secret = cfg.names.secret;
  // Each connection is numbered (on the server's thread, which reports one connection at a
  // time), so nothing of an earlier one is taken for a later one's.
  auto connection = std::make_shared<std::uint64_t>(0);
  hooks_slot.socket.own_loop = true;
  hooks_slot.socket.opened = [this, connection](std::shared_ptr<SocketLink> link) {
    post([this, link, n = ++*connection] {
      if (!host_) return link->close();
      host_->socket_opened(
          browser::SocketPort{n, [link](bool binary, std::string_view payload) { return link->send(binary, payload); },
                              [link] { link->close(); }, [link] { return link->backlog(); }});
      watch_socket(link, n);
    });
  };
  hooks_slot.socket.closed = [this, connection] {
    post([this, n = *connection] {
      unwatch_socket();
      if (host_) host_->socket_closed(n);
    });
  };
  auto host = browser::BrowserHost::start(std::move(cfg), std::move(hooks));
  if (!host) {
    latch->open();
    return std::move(host).take_error();
  }
  host_ = std::move(*host);
  return static_cast<Window*>(host_->window());
}

void AppImpl::abandon_window() {
  if (raw_) raw_->close();
  if (host_) host_->abandon();
}

void AppImpl::close_window() {
  if (raw_) raw_->close();
  if (host_) host_->shutdown();
}

}  // namespace corvanta::shell
