// "dialog": message boxes and Open/Save dialogs for the page. Dialogs run on the main thread in a
// nested loop; the answer goes back when the dialog closes.
#include <memory>

#include "common/utf8.h"
#include "config/test_settings.h"
#include "platform/dialogs.h"
#include "shell/app.h"
#include "shell/services/factories.h"

namespace corvanta::shell {
namespace {

// Missing keys and values of the wrong type both read as empty, so odd options give a plainer
// dialog, not an error.
std::string str(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Only a JSON true counts; the text "true" or the number 1 reads as false.
bool flag(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// Arguments come as {"options": {...}} or flat.
const Json& options_of(const Json& body) {
  auto it = body.find("options");
  return it != body.end() && it->is_object() ? *it : body;
}

platform::FileDialogOptions file_options(const Json& o) {
  platform::FileDialogOptions f;
  f.title = str(o, "title");
  f.multiple = flag(o, "multiple");
  f.folders = flag(o, "directory");
  std::string def = str(o, "defaultPath");
  if (!def.empty()) {
    size_t slash = def.rfind('/');
    // Splits at the last slash: "/home/u/a.txt" gives folder "/home/u" and name "a.txt",
    // "/home/u/" gives the folder with an empty name, and a bare "a.txt" sets just the name.
    if (slash == std::string::npos) {
      f.file_name = def;
    } else {
      f.directory = def.substr(0, slash);
      f.file_name = def.substr(slash + 1);
    }
  }
  if (auto it = o.find("filters"); it != o.end() && it->is_array()) {
    for (auto& j : *it) {
      if (!j.is_object()) continue;
      // A filter without usable extensions is still added, with an empty list; entries that are
      // not text are skipped one by one.
      platform::FileFilter filter{str(j, "name"), {}};
      if (auto e = j.find("extensions"); e != j.end() && e->is_array())
        for (auto& x : *e)
          if (x.is_string()) filter.extensions.push_back(x.get<std::string>());
      f.filters.push_back(std::move(filter));
    }
  }
  return f;
}

// Returns 0 when no window has the caller's label; the dialog then gets no parent handle.
std::uint64_t parent_of(App& app, const Invoke& invoke) {
  Window* w = app.window(invoke.window_label);
  return w ? w->native_handle() : 0;
}

// Linux file names may hold any bytes but JSON text must be UTF-8, so a path is converted, with
// loss if need be. Other kinds of choice pass unchanged, and a cancelled one becomes null.
Json path_or_null(const platform::DialogChoice& c) {
  if (c.kind == platform::DialogChoice::Kind::Cancelled) return nullptr;
  return c.kind == platform::DialogChoice::Kind::Path ? utf8::to_valid_lossy(c.path) : c.path;
}

class DialogService : public Service {
 public:
  std::string name() const override { return "dialog"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    // Unknown commands are turned away before anything is posted, with the reply still unused.
    if (command != "message" && command != "open" && command != "save") return false;
    Json body = invoke.body.raw ? Json::object() : invoke.body.json;
    std::uint64_t parent = parent_of(app, invoke);
    // The closure owns copies of all it needs, since it may run after handle has returned and the
    // references to app and invoke cannot be relied on then.
    app.post([command, body = std::move(body), parent, reply] {
      // This can refer into body, which the closure keeps alive while the dialog is open.
      const Json& o = options_of(body);
      if (command == "message") {
        platform::MessageOptions m;
        m.title = str(o, "title");
        m.message = str(o, "message");
        std::string kind = str(o, "kind");
        // A missing or unknown kind falls back to Info.
        m.kind = kind == "error"     ? platform::MessageKind::Error
                 : kind == "warning" ? platform::MessageKind::Warning
                                     : platform::MessageKind::Info;
        m.ok_label = str(o, "okButtonLabel");
        m.cancel_label = str(o, "cancelButtonLabel");
        // A cancel label alone is enough to add the button, even when "buttons" is not given.
        m.with_cancel = !m.cancel_label.empty() || str(o, "buttons") == "OkCancel";
        m.parent = parent;
        reply.resolve(platform::message_dialog(m));
        return;
      }
      platform::FileDialogOptions f = file_options(o);
      f.parent = parent;
      if (command == "save") {
        // The end-to-end seam of the desktop commands answers here too.
        if (config::test_mode() && std::getenv("CORVANTA_TEST_SAVE_PATH")) {
          std::string p = std::getenv("CORVANTA_TEST_SAVE_PATH");
          reply.resolve(p == "cancel" ? Json(nullptr) : Json(p));
          return;
        }
        reply.resolve(path_or_null(platform::save_file_dialog(f)));
        return;
      }
      auto picked = platform::open_file_dialog(f);
      // front() needs at least one entry, so a dismissed dialog has to arrive as a Cancelled
      // choice and not as an empty list.
      if (picked.front().kind == platform::DialogChoice::Kind::Cancelled) {
        reply.resolve(nullptr);
      } else if (f.multiple) {
        // With "multiple" the page gets a list even for one file: ["/a"], not "/a".
        Json list = Json::array();
        for (auto& c : picked) list.push_back(path_or_null(c));
        reply.resolve(list);
      } else {
        reply.resolve(path_or_null(picked.front()));
      }
    });
    return true;
  }
};

}  // namespace

ServicePtr make_dialog_service() { return std::make_unique<DialogService>(); }

}  // namespace corvanta::shell
