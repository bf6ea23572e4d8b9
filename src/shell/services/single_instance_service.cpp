// Placeholder until the service is built; replace this file.
#include <memory>

#include "shell/services/factories.h"
#include "shell/services/stub_service.h"

namespace corvanta::shell {

ServicePtr make_single_instance_service(int, char**) { return std::make_unique<StubService>("single-instance"); }

}  // namespace corvanta::shell
