/*
 * Brings a database up to the declared list of migrations and records each one in a table. The
 * connection's lock is held throughout: a transaction is opened, all recorded rows are compared
 * with the declared list, and only then is the missing part applied. Each pending migration goes
 * to apply_one with a transaction already open, which apply_one ends by commit or rollback. A
 * failure therefore undoes the current migration but keeps those committed before it.
 */
#include "shell/sql/migrator.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "common/digest.h"

namespace corvanta::shell::sql {

namespace {

struct Recorded {
  std::string checksum;
  bool success = false;
};

Status exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : error_text(db);
    sqlite3_free(msg);
    return err(text);
  }
  return {};
}

Result<std::map<std::int64_t, Recorded>> read_recorded(sqlite3* db) {
  std::map<std::int64_t, Recorded> out;
  sqlite3_stmt* st = nullptr;
  std::string q = std::string("SELECT version, checksum, success FROM ") + kMigrationsTable + " ORDER BY version";
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return err(error_text(db));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Recorded r;
    // A blob may contain zero bytes, so its length is taken from SQLite. For an empty blob the
    // pointer is null and the length 0.
    auto* p = static_cast<const char*>(sqlite3_column_blob(st, 1));
    r.checksum.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    r.success = sqlite3_column_int(st, 2) != 0;
    out[sqlite3_column_int64(st, 0)] = std::move(r);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return err(error_text(db));
  return out;
}

// Runs inside the transaction the caller opened and commits it: the SQL, its bookkeeping row and
// the measured time reach the disk together, one commit (one round of syncs) per migration.
Status apply_one(sqlite3* db, const SqlMigration& m) {
  const auto started = std::chrono::steady_clock::now();
  // The error text was copied before the rollback, so the caller sees the original cause. The
  // rollback's own result is ignored, since SQLite may already have ended the transaction after
  // some errors.
  auto fail = [&](const std::string& text) -> Status {
    (void)exec(db, "ROLLBACK");
    return err("while executing migration " + std::to_string(m.version) + ": " + text);
  };
  // The SQL must not contain its own BEGIN or COMMIT: SQLite refuses a nested BEGIN, and a COMMIT
  // would end the transaction before the row is written.
  if (auto s = exec(db, m.sql); !s) return fail(s.error());

  sqlite3_stmt* st = nullptr;
  // The time is not known yet, so -1 holds its place until the UPDATE below, in the same
  // transaction.
  std::string q = std::string("INSERT INTO ") + kMigrationsTable +
                  " (version, description, success, checksum, execution_time) VALUES (?, ?, 1, ?, -1)";
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return fail(error_text(db));
  const std::string sum = migration_checksum(m.sql);
  sqlite3_bind_int64(st, 1, m.version);
  sqlite3_bind_text64(st, 2, m.description.data(), m.description.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_blob64(st, 3, sum.data(), sum.size(), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(error_text(db));

  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
  std::string u = std::string("UPDATE ") + kMigrationsTable + " SET execution_time = " + std::to_string(elapsed) +
                  " WHERE version = " + std::to_string(m.version);
  if (auto s = exec(db, u); !s) return fail(s.error());
  if (auto s = exec(db, "COMMIT"); !s) return fail(s.error());
  return {};
}

}  // namespace

std::string migration_checksum(const std::string& sql) { return digest(DigestKind::Sha384, sql); }

Status apply_migrations(Connection& conn, std::vector<SqlMigration> declared) {
  // This mutex is not recursive, so nothing below may call execute or select on conn; statements
  // go through raw() instead.
  auto lock = conn.lock();
  sqlite3* db = conn.raw();
  // The bookkeeping table is created in the same transaction as the first pending migration, so
  // a fresh file costs one commit per migration and an up-to-date one commits nothing.
  if (auto s = exec(db, "BEGIN IMMEDIATE"); !s) return s;
  auto abandon = [&](Status s) {
    (void)exec(db, "ROLLBACK");
    return s;
  };
  if (auto s = exec(db, std::string("CREATE TABLE IF NOT EXISTS ") + kMigrationsTable +
                            " (\n"
                            "    version BIGINT PRIMARY KEY,\n"
                            "    description TEXT NOT NULL,\n"
                            "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                            "    success BOOLEAN NOT NULL,\n"
                            "    checksum BLOB NOT NULL,\n"
                            "    execution_time BIGINT NOT NULL\n"
                            ")");
      !s)
    return abandon(s);

  auto recorded = read_recorded(db);
  if (!recorded) return abandon(std::move(recorded).take_error());

  std::stable_sort(declared.begin(), declared.end(),
                   [](const SqlMigration& a, const SqlMigration& b) { return a.version < b.version; });
  std::map<std::int64_t, const SqlMigration*> by_version;
  // Versions must be unique. Of two pending entries with the same version this map keeps the last,
  // but the loop below tries both, and the second INSERT breaks the primary key. The pointers also
  // rely on declared not being reordered after the sort.
  for (const auto& m : declared) by_version[m.version] = &m;

  for (const auto& [version, row] : *recorded) {
    if (!row.success)
      return abandon(err("migration " + std::to_string(version) + " is partially applied; fix and remove its row from the " +
                         kMigrationsTable + " table"));
    auto it = by_version.find(version);
    if (it == by_version.end())
      return abandon(
          err("migration " + std::to_string(version) + " was previously applied but is missing in the resolved migrations"));
    if (row.checksum != migration_checksum(it->second->sql))
      return abandon(err("migration " + std::to_string(version) + " was previously applied but has been modified"));
  }
  bool in_transaction = true;
  for (const auto& m : declared) {
    // Each version is tested by itself, not against the highest recorded one: with 1 and 3
    // recorded and 1, 2 and 3 declared, 2 is applied.
    if (recorded->count(m.version)) continue;
    if (!in_transaction) {
      if (auto s = exec(db, "BEGIN IMMEDIATE"); !s) return s;
    }
    if (auto s = apply_one(db, m); !s) return s;
    // With 2 and 3 pending, 2 uses the transaction opened at the top and commits it; 3 then begins
    // its own.
    in_transaction = false;
  }
  // Nothing was pending, so the opening transaction is still open and is closed here.
  if (in_transaction) return exec(db, "COMMIT");
  return {};
}

}  // namespace corvanta::shell::sql
