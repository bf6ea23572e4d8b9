// The HTTP bridge: "plugin:http|fetch|fetch_send|fetch_read_body|fetch_cancel|fetch_cancel_body".
// The page's REST traffic goes through here; every URL (and every redirect hop) must be allowed by
// the command's scope before a connection is made. The page's own road is one fetch with a
// resource id it chose (the body as bytes), answered with the head and the first body bytes, then
// fetch_read_body for the rest; fetch without an id answers an id for fetch_send.
#include <memory>

#include "common/task_pool.h"
#include "shell/bridge/bounded_json.h"
#include "shell/bridge/bridge_message.h"
#include "shell/app.h"
#include "shell/http/body_outlets.h"
#include "shell/http/fetch.h"
#include "shell/http/fetch_registry.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

using http::Fetch;

// The header that carries the request's description when its body comes as bytes.
constexpr const char* kConfigHeader = "x-client-config";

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
    // The request's description comes as JSON arguments, or, with a byte body, in a header.
    Json from_header;
    const Json* config = nullptr;
    if (invoke.body.raw) {
      auto h = invoke.headers.find(kConfigHeader);
      if (h != invoke.headers.end()) {
        bool too_deep = false;
        from_header = bridge::read_bounded_json(h->second, bridge::kMaxNesting, too_deep);
        config = &from_header;
      }
    } else if (auto c = invoke.body.json.find("clientConfig"); c != invoke.body.json.end()) {
      config = &*c;
    }
    if (!config) return reply.reject_text("command fetch missing required key clientConfig");
    auto cfg = http::parse_fetch_config(*config);
    if (!cfg) return reply.reject_text(cfg.error());
    if (invoke.body.raw) {
      if (invoke.body.file) cfg->body_file = invoke.body.file;
      else if (!invoke.body.bytes.empty()) cfg->body = std::move(invoke.body.bytes);
    }
    // A resource id chosen by the page: the answer is the response itself (see answer_whole).
    std::optional<std::uint32_t> page_rid;
    if (auto r = config->find("rid"); config->is_object() && r != config->end() && !r->is_null()) {
      if (!r->is_number_integer() || r->get<std::int64_t>() < http::FetchRegistry::kPageIds ||
          r->get<std::int64_t>() > 0xffffffffLL)
        return reply.reject_text("invalid args for command fetch: rid must be a page resource id");
      page_rid = r->get<std::uint32_t>();
    }
    // Refused before any connection is made.
    if (auto s = http::check_target(invoke.scope, cfg->url); !s) return reply.reject_text(s.error());
    auto f = std::make_shared<Fetch>(std::move(*cfg), invoke.scope);
    if (page_rid) {
      if (!registry_->add_as(*page_rid, f))
        return reply.reject_text("resource id " + std::to_string(*page_rid) + " is in use");
      f->hold_head_for_body();
      answer_whole(f, *page_rid, reply);
      app.tasks().spawn([f, reg = registry_] {
        f->run();
        if (f->body().cancelled()) reg->forget(f.get());
      });
      return;
    }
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

  // One answer for the whole request: a 4-byte big-endian length, the head as JSON {status,
  // statusText, url, headers, end, stream?}, then the body bytes already there. Without `end` the
  // rest is read with fetch_read_body under the same id, or, when `stream` names it, fetched whole
  // from the asset server's body route (fetch_read_body then tells why it broke off, if it does).
  void answer_whole(const std::shared_ptr<Fetch>& f, std::uint32_t rid, const Responder& reply) {
    f->on_head([f, reply, rid, reg = registry_](Result<http::ResponseHead> head) {
      if (!head) {
        reg->forget(f.get());
        return reply.reject_text(head.error());
      }
      http::BodyRead first;
      std::string stream;
      const auto length = f->content_length();
      if (no_body_status(head->status)) {
        f->body().cancel("this response has no body");
        first.end = true;
      } else if (!f->body().drained() &&
                 ((length && *length > Fetch::kWholeBodyMax) || f->body().buffered() >= Fetch::kWholeBodyMax)) {
        // A large body goes to the page as one loopback response, at the speed of the page's own
        // fetch, rather than a megabyte per command reply.
        stream = http::body_outlets().add(f, [w = std::weak_ptr<Fetch>(f), reg] {
          if (auto sent = w.lock()) reg->forget(sent.get());
        });
      } else {
        first = f->body().take_now();
      }
      if (first.end) reg->forget(f.get());
      Json headers = Json::array();
      for (const auto& [k, v] : head->headers) headers.push_back({k, v});
      Json described = {{"status", head->status},
                        {"statusText", head->status_text},
                        {"url", head->url},
                        {"headers", std::move(headers)},
                        {"rid", rid},
                        {"end", first.end}};
      if (!stream.empty()) described["stream"] = std::move(stream);
      const std::string json = described.dump(-1, ' ', false, Json::error_handler_t::replace);
      std::string out;
      out.reserve(4 + json.size() + first.bytes.size());
      const auto n = static_cast<std::uint32_t>(json.size());
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xff));
      out += json;
      out += first.bytes;
      reply.resolve_bytes(std::move(out));
    });
  }

  void read_body(const std::shared_ptr<Fetch>& f, const Responder& reply) {
    f->body().read([f, reply, reg = registry_](http::BodyRead r) {
      if (r.error) {
        reg->forget(f.get());
        return reply.reject_text(*r.error);
      }
      // The last bytes carry the end flag themselves when the body is already done.
      if (r.end || f->body().drained()) {
        reg->forget(f.get());
        r.bytes.push_back('\x01');
        return reply.resolve_bytes(std::move(r.bytes));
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
