#pragma once
// Applies the declared migrations to a database and keeps one bookkeeping row per applied
// migration in "_corvanta_migrations", so a changed or vanished migration stops the start-up.
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/services/factories.h"
#include "shell/sql/connection.h"

namespace corvanta::shell::sql {

inline constexpr const char* kMigrationsTable = "_corvanta_migrations";

// SHA-384 of the migration's exact SQL text.
std::string migration_checksum(const std::string& sql);

// Checks every recorded migration against `declared`, then applies the pending ones in ascending
// version, each inside its own transaction together with its bookkeeping row.
Status apply_migrations(Connection& db, std::vector<SqlMigration> declared);

}  // namespace corvanta::shell::sql
