// Deep-link service: records the first launch's link while it is created; the scheme's
// registration with the desktop is done by the setup hook.
#include <memory>

#include "shell/deep_links.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

class DeepLinkService : public Service {
 public:
  DeepLinkService(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    shell::record_deep_links(shell::startup_deep_links(args));
  }
  std::string name() const override { return "deep-link"; }

  bool handle(App&, const std::string& command, Invoke&, Responder reply) override {
    if (command == "get_current") {
      auto links = shell::current_deep_links();
      reply.resolve(links.empty() ? Json(nullptr) : Json(links));
    } else if (command == "is_registered") {
      reply.resolve(true);
    } else {
      reply.reject_text("plugin:deep-link|" + command + " is not supported by this desktop shell");
    }
    return true;
  }
};

}  // namespace

ServicePtr make_deep_link_service(int argc, char** argv) { return std::make_unique<DeepLinkService>(argc, argv); }

}  // namespace corvanta::shell
