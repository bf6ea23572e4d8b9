// Placeholder until the service is built; replace this file.
#include <memory>

#include "shell/services/factories.h"
#include "shell/services/stub_service.h"

namespace corvanta::shell {

ServicePtr make_updater_service() { return std::make_unique<StubService>("updater"); }

}  // namespace corvanta::shell
