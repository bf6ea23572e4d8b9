// "notification": system notifications for the page. Its page script replaces window.Notification
// so that `new Notification(title, {body})` shows a desktop notification through the host.
#include <memory>

#include "common/task_pool.h"
#include "platform/notifier.h"
#include "shell/app.h"
#include "shell/services/factories.h"

namespace corvanta::shell {
namespace {

// Each notification calls notify once from its constructor, passing on only title and body; tag,
// icon and data stay on the page object. The outcome comes back through _fire, which dispatches
// the event to added listeners first and then calls the matching on-handler. A page without the
// host object gets a rejected promise, so it sees an error event, not an exception.
constexpr char kPageScript[] = R"JS((() => {
  const call = (args) => {
    const host = window.__CORVANTA_HOST__;
    return host ? host.invoke('plugin:notification|notify', args) : Promise.reject('no host');
  };
  class HostNotification extends EventTarget {
    constructor(title, options = {}) {
      super();
      if (arguments.length === 0) throw new TypeError("Failed to construct 'Notification': 1 argument required.");
      this.title = String(title);
      this.body = options && options.body != null ? String(options.body) : '';
      this.tag = options && options.tag != null ? String(options.tag) : '';
      this.icon = options && options.icon != null ? String(options.icon) : '';
      this.data = options ? options.data : undefined;
      this.onclick = null; this.onshow = null; this.onerror = null; this.onclose = null;
      call({ options: { title: this.title, body: this.body } }).then(
        () => this._fire('show'),
        () => this._fire('error'));
    }
    _fire(type) {
      const ev = new Event(type);
      this.dispatchEvent(ev);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, ev);
    }
    close() { this._fire('close'); }
    static get permission() { return 'granted'; }
    static get maxActions() { return 0; }
    static requestPermission(callback) {
      if (typeof callback === 'function') callback('granted');
      return Promise.resolve('granted');
    }
  }
  Object.defineProperty(window, 'Notification', { value: HostNotification, writable: true, configurable: true });
})();
)JS";

// Missing keys and values of another type both give an empty string: {"title": 5} yields "", not
// "5".
std::string text_of(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class NotificationService : public Service {
 public:
  std::string name() const override { return "notification"; }
  std::string page_script() const override { return kPageScript; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    // A raw body has no JSON arguments, so an empty object stands in and the lookups below simply
    // find nothing.
    const Json body = invoke.body.raw ? Json::object() : invoke.body.json;
    if (command == "notify" || command == "show") {
      // The answer follows as soon as the task is queued, so the page's show event means the
      // notification was accepted, not that the desktop has displayed it.
      send(app, options_of(body));
      reply.resolve(nullptr);
    } else if (command == "batch") {
      auto it = body.find("notifications");
      if (it != body.end() && it->is_array())
        for (auto& n : *it)
          if (n.is_object()) send(app, n);
      // Entries that are not objects are skipped, and a missing or non-array list sends nothing;
      // the batch resolves in each case.
      reply.resolve(nullptr);
    } else if (command == "is_permission_granted") {
      reply.resolve(true);
    } else if (command == "request_permission" || command == "permission_state") {
      reply.resolve("granted");
    } else if (command == "check_permissions") {
      reply.resolve(Json{{"display", "granted"}});
    } else if (command == "get_active" || command == "get_pending" || command == "list_channels") {
      reply.resolve(Json::array());
    } else if (command == "register_listener") {
      reply.resolve(0);
    } else if (command == "cancel" || command == "remove_active" || command == "create_channel" ||
               command == "delete_channel" || command == "register_action_types") {
      reply.resolve(nullptr);
    } else {
      return false;
    }
    return true;
  }

 private:
  // Takes both shapes of arguments: {"options": {"title": "Hi"}} and a bare {"title": "Hi"} give
  // the same title. The result refers into body, so body must outlive its use.
  static const Json& options_of(const Json& body) {
    auto it = body.find("options");
    return it != body.end() && it->is_object() ? *it : body;
  }
  static void send(App& app, const Json& options) {
    platform::DesktopNotification n{text_of(options, "title"), text_of(options, "body"), text_of(options, "icon")};
    // The three texts were copied into n beforehand, and n moves into the task, so nothing on the
    // worker refers to the request's JSON after handle returns.
    app.tasks().spawn([n = std::move(n)] { platform::send_notification(n); });
  }
};

}  // namespace

ServicePtr make_notification_service() { return std::make_unique<NotificationService>(); }

}  // namespace corvanta::shell
