// "clipboard-manager": writing text to the desktop clipboard. Reading is not offered.
#include <memory>

#include "platform/clipboard.h"
#include "shell/app.h"
#include "shell/services/factories.h"

namespace corvanta::shell {
namespace {

class ClipboardService : public Service {
 public:
  std::string name() const override { return "clipboard-manager"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    if (command != "write_text") return false;
    const Json& body = invoke.body.json;
    // The text may come bare or wrapped as {"data": {"plainText": {"text": ...}}}.
    const Json* text = nullptr;
    if (!invoke.body.raw && body.is_object()) {
      if (body.contains("text") && body["text"].is_string()) text = &body["text"];
      else if (auto d = body.find("data"); d != body.end() && d->is_object()) {
        auto pt = d->find("plainText");
        if (pt != d->end() && pt->is_object() && pt->contains("text") && (*pt)["text"].is_string()) text = &(*pt)["text"];
      }
    }
    if (!text) {
      reply.reject_text("invalid args `text` for command `write_text`: command write_text missing required key text");
      return true;
    }
    // GTK's clipboard lives on the main thread; it keeps ownership there after the call.
    app.post([value = text->get<std::string>(), reply] {
      platform::set_clipboard_text(value);
      reply.resolve(nullptr);
    });
    return true;
  }
};

}  // namespace

ServicePtr make_clipboard_service() { return std::make_unique<ClipboardService>(); }

}  // namespace corvanta::shell
