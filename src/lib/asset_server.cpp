#include "lib/asset_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "common/url.h"
#include "lib/asset_hooks.h"
#include "lib/asset_resolve.h"
#include "lib/csp.h"
#include "shell/app.h"
#include "shell/context.h"

namespace corvanta::lib {

namespace {

// One thread per connection (up to a cap, beyond which connections wait for a free thread): a
// slow or idle keep-alive client then holds only its own thread, never the window's requests.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t cap) : cap_(cap) {}

  void enqueue(std::function<void()> fn) override {
    std::lock_guard l(m_);
    if (running_ >= cap_) {
      pending_.push_back(std::move(fn));
      return;
    }
    ++running_;
    std::thread([this, fn = std::move(fn)]() mutable { work(std::move(fn)); }).detach();
  }

  void shutdown() override {
    std::unique_lock l(m_);
    done_.wait(l, [&] { return running_ == 0; });
  }

 private:
  void work(std::function<void()> fn) {
    for (;;) {
      fn();
      std::lock_guard l(m_);
      if (pending_.empty()) {
        --running_;
        // Notify under the lock: the queue may be destroyed as soon as shutdown() sees zero.
        done_.notify_all();
        return;
      }
      fn = std::move(pending_.front());
      pending_.pop_front();
    }
  }

  std::size_t cap_;
  std::mutex m_;
  std::condition_variable done_;
  std::size_t running_ = 0;
  std::deque<std::function<void()>> pending_;
};

bool debug_logging() {
  static const bool on = [] {
    const char* v = std::getenv("CORVANTA_LOG");
    return v && std::string(v) == "debug";
  }();
  return on;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The listener socket is only closed by httplib once it has listened; a server that is bound but
// never started must still give its port back.
class Listener : public httplib::Server {
 public:
  // httplib listens with a backlog of 5: a burst of connections (a page load opens several) would
  // see dropped SYNs and a one-second retransmit. Listening again on the socket widens the queue.
  bool widen_backlog() {
    socket_t s = svr_sock_;
    return s != INVALID_SOCKET && ::listen(s, SOMAXCONN) == 0;
  }
  void close_unstarted() {
    socket_t s = svr_sock_.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) ::close(s);
  }
};

}  // namespace

struct AssetServer::Impl {
  Listener http;
  std::thread thread;
  std::shared_ptr<const shell::AssetProvider> assets;
  std::string policy;
  std::uint16_t port = 0;
  std::mutex m;
  bool started = false;
  bool stopped = false;
  std::atomic<bool> listen_ended{false};

  bool host_allowed(const httplib::Request& req) const {
    if (req.get_header_value_count("Host") != 1) return false;
    std::string host = lower(req.get_header_value("Host"));
    std::string p = std::to_string(port);
    return host == "localhost:" + p || host == "127.0.0.1:" + p;
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    if (!host_allowed(req)) {
      res.status = 403;
      res.set_content("Forbidden", "text/plain");
      return;
    }
    // httplib has already decoded req.path; resolution works on the raw target.
    std::string_view path = strip_query(req.target.empty() ? std::string_view(req.path) : req.target);
    if (path.starts_with("/__ipc/")) {
      serve_ipc(req, res, std::string(path));
      return;
    }
    DebugLog log;
    if (debug_logging()) log = [](const std::string& line) { std::fprintf(stderr, "[debug] %s\n", line.c_str()); };
    auto asset = resolve_asset(*assets, path, log);
    if (!asset) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    if (asset->html) {
      if (auto gate = asset_hooks().html_gate) gate();
      auto page = apply_csp(std::move(asset->bytes), policy, assets->csp_hashes(asset->path), random_nonce);
      asset->bytes = std::move(page.body);
      res.set_header("Content-Security-Policy", page.policy);
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    if (asset->bytes.empty()) {
      res.set_content("", asset->content_type.c_str());
      return;
    }
    // A sized provider: httplib sends it as is (no on-the-fly compression of large scripts).
    auto body = std::make_shared<std::string>(std::move(asset->bytes));
    res.set_content_provider(
        body->size(), asset->content_type,
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
  }

  void serve_ipc(const httplib::Request& req, httplib::Response& res, std::string path) {
    auto hook = asset_hooks().ipc;
    if (!hook) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    RawRequest raw;
    raw.method = req.method;
    raw.path = std::move(path);
    for (const auto& [k, v] : req.headers) raw.headers.emplace(lower(k), v);
    raw.body = req.body;
    RawResponse answer = hook(std::move(raw));
    res.status = answer.status;
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(answer.body), answer.content_type.c_str());
  }
};

Result<std::shared_ptr<AssetServer>> AssetServer::bind(std::uint16_t port) {
  std::shared_ptr<AssetServer> s(new AssetServer());
  s->impl_ = std::make_unique<Impl>();
  s->port_ = port;
  Impl& d = *s->impl_;
  d.port = port;
  // SO_REUSEADDR only: another socket must never be allowed to share this port.
  d.http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  d.http.set_tcp_nodelay(true);
  d.http.set_keep_alive_timeout(5);
  d.http.set_keep_alive_max_count(1000);
  d.http.set_read_timeout(5, 0);
  d.http.set_write_timeout(5, 0);
  d.http.new_task_queue = [] { return new ConnectionThreads(64); };
  if (!d.http.bind_to_port("127.0.0.1", port))
    return err("failed to bind the asset server to 127.0.0.1:" + std::to_string(port));
  d.http.widen_backlog();
  return s;
}

AssetServer::~AssetServer() { stop(); }

Status AssetServer::start(std::shared_ptr<const shell::AssetProvider> assets, std::string policy) {
  Impl& d = *impl_;
  std::lock_guard l(d.m);
  if (d.started || d.stopped) return err("the asset server was already started");
  if (!assets) return err("the asset server has no assets");
  d.assets = std::move(assets);
  d.policy = std::move(policy);
  auto handler = [&d](const httplib::Request& req, httplib::Response& res) { d.handle(req, res); };
  // The request method is not examined: every method gets the same answer.
  d.http.Get(".*", handler);
  d.http.Post(".*", handler);
  d.http.Put(".*", handler);
  d.http.Patch(".*", handler);
  d.http.Delete(".*", handler);
  d.http.Options(".*", handler);
  d.started = true;
  d.thread = std::thread([&d] {
    d.http.listen_after_bind();
    d.listen_ended = true;
  });
  // stop() only reaches a server that is already listening: wait for that moment.
  while (!d.http.is_running() && !d.listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return {};
}

void AssetServer::stop() {
  if (!impl_) return;
  Impl& d = *impl_;
  std::lock_guard l(d.m);
  if (d.stopped) return;
  d.stopped = true;
  if (d.thread.joinable()) {
    d.http.stop();
    d.thread.join();
  } else {
    d.http.close_unstarted();
  }
}

namespace {

class AssetServerService : public shell::Service {
 public:
  explicit AssetServerService(std::shared_ptr<AssetServer> s) : server_(std::move(s)) {}
  std::string name() const override { return "asset-server"; }
  Status init(shell::App& app) override {
    const auto& ctx = app.context();
    return server_->start(ctx.assets, ctx.config.csp);
  }
  bool handle(shell::App&, const std::string&, shell::Invoke&, shell::Responder) override { return false; }
  void shutdown() override { server_->stop(); }

 private:
  std::shared_ptr<AssetServer> server_;
};

}  // namespace

shell::ServicePtr make_asset_server_service(std::shared_ptr<AssetServer> server) {
  return std::make_unique<AssetServerService>(std::move(server));
}

}  // namespace corvanta::lib
