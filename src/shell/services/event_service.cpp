/*
 * Answers the page's commands for listening to and emitting named events, and supplies the check
 * that decides which names are usable. A request first has its event name read and tested, then
 * goes either to the shared hub, which keeps the listeners, or to the app, which sends the payload
 * out. The hub is picked up from the app's state during init, so init must run before listeners
 * can be recorded.
 */
#include "shell/services/event_service.h"

#include <cctype>

#include "shell/app.h"
#include "shell/bridge/event_hub.h"

namespace corvanta::shell {

bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  // The unsigned char matters: std::isalnum is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes. "file/drop-1" passes, "my event" stops at the space.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

namespace {

const char* kBadName = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

class EventService : public Service {
 public:
  std::string name() const override { return "event"; }

  Status init(App& app) override {
    hub_ = app.state<bridge::EventHub>();
    return {};
  }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    const Json& a = invoke.body.json;
    if (invoke.body.raw || !a.is_object()) {
      reply.reject_text("plugin:event|" + command + " expects a JSON object of arguments");
      return true;
    }
    // A missing or non-text name turns into "", which valid_event_name refuses, so the four
    // commands need no separate check for it.
    const std::string event = a.contains("event") && a["event"].is_string() ? a["event"].get<std::string>() : "";
    if (command == "listen" || command == "unlisten" || command == "emit" || command == "emit_to") {
      if (!valid_event_name(event)) {
        reply.reject_text(kBadName);
        return true;
      }
    }
    if (command == "listen") {
      auto h = a.find("handler");
      if (h == a.end() || !h->is_number_integer()) {
        reply.reject_text("invalid args `handler` for command `listen`: missing or not an integer");
        return true;
      }
      if (hub_) hub_->listen(event, h->get<std::int64_t>());
      // The page gets its own handler number back as the listener's id, the same number the hub
      // was given.
      reply.resolve(*h);
      return true;
    }
    if (command == "unlisten") {
      auto h = a.find("eventId");
      if (h == a.end() || !h->is_number_integer()) {
        reply.reject_text("invalid args `eventId` for command `unlisten`: missing or not an integer");
        return true;
      }
      if (hub_) hub_->unlisten(event, h->get<std::int64_t>());
      reply.resolve(nullptr);
      return true;
    }
    if (command == "emit" || command == "emit_to") {
      // There is one window: every target reaches it.
      app.emit(event, a.contains("payload") ? a["payload"] : Json());
      reply.resolve(nullptr);
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<bridge::EventHub> hub_;
};

}  // namespace

ServicePtr make_event_service() { return std::make_unique<EventService>(); }

}  // namespace corvanta::shell
