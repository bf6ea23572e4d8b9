#include "lib/migrations.h"

#include <initializer_list>
#include <string>

namespace corvanta::lib {

namespace {

// The layout of every text is fixed (its bytes are checksummed): the head, then each column on
// its own line indented 16 spaces, then ");" on a line indented 12 spaces.
std::string create_table(const char* table, std::initializer_list<const char*> columns) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table + " (";
  bool first = true;
  for (const char* c : columns) {
    if (!first) sql += ",";
    first = false;
    sql += "\n                ";
    sql += c;
  }
  sql += "\n            );";
  return sql;
}

}  // namespace

std::vector<shell::SqlMigration> migrations() {
  using K = shell::SqlMigration::Kind;
  return {
      {1, "create_offline_queue",
       create_table("offline_queue",
                    {"id TEXT PRIMARY KEY", "type TEXT NOT NULL", "payload TEXT NOT NULL", "organisation_id TEXT NOT NULL",
                     "retry_count INTEGER DEFAULT 0", "created_at TEXT NOT NULL"}),
       K::Up},
      {2, "create_drafts",
       create_table("drafts",
                    {"id TEXT PRIMARY KEY", "organisation_id TEXT NOT NULL", "workspace_id TEXT", "type TEXT NOT NULL",
                     "content TEXT NOT NULL", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
       K::Up},
      {3, "create_cache",
       create_table("cache", {"key TEXT PRIMARY KEY", "organisation_id TEXT NOT NULL", "value TEXT NOT NULL",
                              "cached_at TEXT NOT NULL"}),
       K::Up},
  };
}

}  // namespace corvanta::lib
