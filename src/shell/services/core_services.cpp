// Placeholder until the core services are built; replace this file.
#include <memory>

#include "shell/services/factories.h"
#include "shell/services/stub_service.h"

namespace corvanta::shell {

std::vector<ServicePtr> make_core_services() {
  std::vector<ServicePtr> v;
  for (const char* n : {"app", "path", "image", "menu", "tray", "resources", "webview"})
    v.push_back(std::make_unique<StubService>(n));
  return v;
}

}  // namespace corvanta::shell
