// Placeholder until the service is built; replace this file.
#include <memory>

#include "shell/services/factories.h"
#include "shell/services/stub_service.h"

namespace corvanta::shell {

ServicePtr make_sql_service(std::string, std::vector<SqlMigration>) { return std::make_unique<StubService>("sql"); }

}  // namespace corvanta::shell
