// Placeholder until the service is built; replace this file.
#include <memory>

#include "shell/services/factories.h"
#include "shell/services/stub_service.h"

namespace corvanta::shell {

ServicePtr make_deep_link_service(int, char**) { return std::make_unique<StubService>("deep-link"); }

}  // namespace corvanta::shell
