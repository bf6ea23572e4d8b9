#pragma once
// One SQLite connection, shared by every caller of the same database and serialised by a mutex.
// Statements take positional values that are always bound as parameters, never spliced into SQL.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"

struct sqlite3;

namespace corvanta::shell::sql {

using Json = nlohmann::ordered_json;

struct ExecOutcome {
  std::uint64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class Connection {
 public:
  // Opens (creating when missing) the file at `path` with foreign keys enforced.
  static Result<std::shared_ptr<Connection>> open(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs every statement of `query`; `values` (a JSON array, or null for none) fill the "?"
  // parameters in order across the statements.
  Result<ExecOutcome> execute(const std::string& query, const Json& values);
  // Runs `query` and returns its rows: an array of objects keyed by column name.
  Result<Json> select(const std::string& query, const Json& values);

  const std::string& path() const { return path_; }

  // For callers that need several statements under one lock (the migration runner).
  std::unique_lock<std::mutex> lock() { return std::unique_lock(m_); }
  sqlite3* raw() { return db_; }

 private:
  Connection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  template <class OnRow>
  Result<ExecOutcome> run(const std::string& query, const Json& values, OnRow&& on_row);

  std::mutex m_;
  sqlite3* db_;
  std::string path_;
};

// The text of the last error on `db` as the interface sees it.
std::string error_text(sqlite3* db);

}  // namespace corvanta::shell::sql
