// The HTTP bridge: "plugin:http|fetch|fetch_send|fetch_read_body|fetch_cancel|fetch_cancel_body".
// The page's REST traffic goes through here; every URL (and every redirect hop) must be allowed by
// the command's scope before a connection is made.
#include <memory>

#include "common/task_pool.h"
#include "shell/app.h"
#include "shell/http/fetch.h"
#include "shell/http/fetch_registry.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

using http::Fetch;

bool no_body_status(int s) { return s == 101 || s == 103 || s == 204 || s == 205 || s == 304; }

class HttpService : public Service {
 public:
  ~HttpService() override { shutdown(); }
  std::string name() const override { return "http"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    const Json& args = invoke.body.json;
    if (command == "fetch") {
      fetch(app, invoke, reply);
      return true;
    }
    if (command != "fetch_send" && command != "fetch_read_body" && command != "fetch_cancel" &&
        command != "fetch_cancel_body")
      return false;
    auto rid_it = invoke.body.raw ? args.end() : args.find("rid");
    if (rid_it == args.end() || !rid_it->is_number_integer() || rid_it->get<std::int64_t>() < 0 ||
        rid_it->get<std::int64_t>() > 0xffffffffLL) {
      reply.reject_text("command " + command + " missing required key rid");
      return true;
    }
    auto rid = rid_it->get<std::uint32_t>();
    auto f = registry_->find(rid);
    if (!f) {
      // Cancelling something already finished is not an error for the page.
      if (command == "fetch_cancel" || command == "fetch_cancel_body") return reply.resolve(nullptr), true;
      reply.reject_text("resource id " + std::to_string(rid) + " is invalid");
      return true;
    }
    if (command == "fetch_send") {
      send(f, reply);
    } else if (command == "fetch_read_body") {
      read_body(f, reply);
    } else {
      f->cancel();
      registry_->forget(f.get());
      reply.resolve(nullptr);
    }
    return true;
  }

  void shutdown() override {
    for (auto& f : registry_->all()) f->cancel();
  }

 private:
  void fetch(App& app, Invoke& invoke, const Responder& reply) {
    if (invoke.body.raw || !invoke.body.json.contains("clientConfig"))
      return reply.reject_text("command fetch missing required key clientConfig");
    auto cfg = http::parse_fetch_config(invoke.body.json["clientConfig"]);
    if (!cfg) return reply.reject_text(cfg.error());
    // Refused before any connection is made.
    if (auto s = http::check_target(invoke.scope, cfg->url); !s) return reply.reject_text(s.error());
    auto f = std::make_shared<Fetch>(std::move(*cfg), invoke.scope);
    auto rid = registry_->add(f);
    app.tasks().spawn([f, reg = registry_] {
      f->run();
      // A body nobody reads (no-body statuses, failures) must not keep its entry.
      if (f->body().cancelled()) reg->forget(f.get());
    });
    reply.resolve(rid);
  }

  void send(const std::shared_ptr<Fetch>& f, const Responder& reply) {
    f->on_head([f, reply, reg = registry_](Result<http::ResponseHead> head) {
      if (!head) {
        reg->forget(f.get());
        return reply.reject_text(head.error());
      }
      Json headers = Json::array();
      for (const auto& [k, v] : head->headers) headers.push_back({k, v});
      if (no_body_status(head->status)) {
        f->body().cancel("this response has no body");
        reg->forget(f.get());
      }
      auto response_rid = no_body_status(head->status) ? 0 : reg->add(f);
      reply.resolve({{"status", head->status},
                     {"statusText", head->status_text},
                     {"url", head->url},
                     {"headers", std::move(headers)},
                     {"rid", response_rid}});
    });
  }

  void read_body(const std::shared_ptr<Fetch>& f, const Responder& reply) {
    f->body().read([f, reply, reg = registry_](http::BodyRead r) {
      if (r.error) {
        reg->forget(f.get());
        return reply.reject_text(*r.error);
      }
      if (r.end) {
        reg->forget(f.get());
        return reply.resolve_bytes(std::string(1, '\x01'));
      }
      r.bytes.push_back('\x00');
      reply.resolve_bytes(std::move(r.bytes));
    });
  }

  std::shared_ptr<http::FetchRegistry> registry_ = std::make_shared<http::FetchRegistry>();
};

}  // namespace

ServicePtr make_http_service() { return std::make_unique<HttpService>(); }

}  // namespace corvanta::shell
