#pragma once
// The local database's schema, declared once and never edited after release: the SQL service
// records a checksum of each text, so a changed byte makes existing databases refuse to load.
#include <vector>

#include "shell/services/factories.h"

namespace corvanta::lib {

std::vector<shell::SqlMigration> migrations();

}  // namespace corvanta::lib
