#include "shell/sql/connection.h"

#include <sqlite3.h>

#include <cctype>
#include <mutex>

#include "shell/sql/value_binding.h"

namespace corvanta::shell::sql {

namespace {

struct StmtGuard {
  sqlite3_stmt* s = nullptr;
  ~StmtGuard() { sqlite3_finalize(s); }
};

bool only_space(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Statements from the page may only touch the database file the service opened: attaching
// another file (ATTACH, or VACUUM INTO, which attaches its target) would create or read files
// anywhere the user can write.
int confine(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

// URI file names ("file:...?mode=...") would let a name reach other files and open modes; the
// library may be built with them on, so they are switched off before its first use.
void uri_names_off() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_URI, 0); });
}

}  // namespace

std::string error_text(sqlite3* db) { return sqlite3_errmsg(db); }

Result<std::shared_ptr<Connection>> Connection::open(const std::string& path) {
  uri_names_off();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return err("unable to open database file " + path + ": " + text);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_enable_load_extension(db, 0);
  sqlite3_set_authorizer(db, &confine, nullptr);
  sqlite3_busy_timeout(db, 5000);
  char* msg = nullptr;
  if (sqlite3_exec(db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "PRAGMA foreign_keys failed";
    sqlite3_free(msg);
    sqlite3_close(db);
    return err(text);
  }
  return std::shared_ptr<Connection>(new Connection(db, path));
}

Connection::~Connection() { sqlite3_close_v2(db_); }

template <class OnRow>
Result<ExecOutcome> Connection::run(const std::string& query, const Json& values, OnRow&& on_row) {
  if (!values.is_null() && !values.is_array()) return err("values must be an array");
  const size_t given = values.is_array() ? values.size() : 0;
  size_t next = 0;
  ExecOutcome out;
  const char* p = query.data();
  const char* end = p + query.size();
  const sqlite3_int64 before = sqlite3_total_changes64(db_);
  while (p < end && !only_space(p, end)) {
    StmtGuard st;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &st.s, &tail) != SQLITE_OK) return err(error_text(db_));
    p = tail;
    if (!st.s) continue;  // a comment or a lone ";"
    const size_t params = static_cast<size_t>(sqlite3_bind_parameter_count(st.s));
    // Checked before the statement runs, so a wrong call changes nothing.
    if (next + params > given || (only_space(p, end) && next + params < given))
      return err("the query expects " + std::to_string(next + params) + " values but " + std::to_string(given) +
                 " were given");
    for (size_t i = 1; i <= params; ++i)
      if (auto s = bind_value(st.s, static_cast<int>(i), values[next++]); !s) return std::move(s).take_error();
    const int cols = sqlite3_column_count(st.s);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) on_row(st.s, cols);
    if (rc != SQLITE_DONE) return err(error_text(db_));
  }
  if (next != given)
    return err("the query expects " + std::to_string(next) + " values but " + std::to_string(given) + " were given");
  out.rows_affected = static_cast<std::uint64_t>(sqlite3_total_changes64(db_) - before);
  out.last_insert_id = sqlite3_last_insert_rowid(db_);
  return out;
}

Result<ExecOutcome> Connection::execute(const std::string& query, const Json& values) {
  std::lock_guard l(m_);
  return run(query, values, [](sqlite3_stmt*, int) {});
}

Result<Json> Connection::select(const std::string& query, const Json& values) {
  std::lock_guard l(m_);
  Json rows = Json::array();
  auto r = run(query, values, [&](sqlite3_stmt* s, int cols) {
    Json row = Json::object();
    for (int c = 0; c < cols; ++c) {
      const char* name = sqlite3_column_name(s, c);
      row[name ? name : ""] = column_value(s, c);
    }
    rows.push_back(std::move(row));
  });
  if (!r) return std::move(r).take_error();
  return rows;
}

}  // namespace corvanta::shell::sql
