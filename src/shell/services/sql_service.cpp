// The SQL store: "plugin:sql|load|execute|select|close" over SQLite files in the application's
// configuration folder. Every query runs on the worker pool; each database has one connection.
#include <map>
#include <memory>
#include <mutex>

#include "common/task_pool.h"
#include "shell/app.h"
#include "shell/services/factories.h"
#include "shell/sql/connection.h"
#include "shell/sql/db_address.h"
#include "shell/sql/migrator.h"

namespace corvanta::shell {

namespace {

class SqlService : public Service {
 public:
  SqlService(std::string preload, std::vector<SqlMigration> migrations)
      : preload_(std::move(preload)), migrations_(std::move(migrations)) {}

  std::string name() const override { return "sql"; }

  // Opens the preload database on the calling thread, not the pool, so a failed open or migration
  // comes back as this service's init error.
  Status init(App& app) override {
    auto c = open(app, preload_);
    if (!c) return std::move(c).take_error();
    return {};
  }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    if (command != "load" && command != "execute" && command != "select" && command != "close") return false;
    // The later steps rely on an object here: args.value throws on other JSON types.
    if (invoke.body.raw || !invoke.body.json.is_object()) {
      reply.reject_text("command " + command + " expected a JSON object of arguments");
      return true;
    }
    Json args = invoke.body.json;
    // The task owns copies of the command, arguments and reply but only points at this service and
    // the app, so both must outlive queued tasks.
    app.tasks().spawn([this, &app, command, args = std::move(args), reply] { run(app, command, args, reply); });
    return true;
  }

  void shutdown() override {
    std::lock_guard l(m_);
    open_.clear();
  }

 private:
  // Returns the connection already held for this address, or opens one. m_ stays locked
  // throughout, so two loads of one address cannot both open it, and other lookups wait while
  // migrations run.
  Result<std::shared_ptr<sql::Connection>> open(App& app, const std::string& address) {
    std::lock_guard l(m_);
    if (auto it = open_.find(address); it != open_.end()) return it->second;
    auto path = sql::resolve_db_path(address, app.paths().config_dir);
    if (!path) return std::move(path).take_error();
    if (auto s = sql::ensure_private_dir(app.paths().config_dir); !s) return std::move(s).take_error();
    auto conn = sql::Connection::open(*path);
    if (!conn) return std::move(conn).take_error();
    // Migrations run before the connection enters the map, so a failure leaves no half-prepared
    // database for queries to find. Closing and reloading the preload address comes through here
    // again, so apply_migrations has to accept a database it has already migrated.
    if (address == preload_)
      if (auto s = sql::apply_migrations(**conn, migrations_); !s) return std::move(s).take_error();
    open_[address] = *conn;
    return *conn;
  }

  // Hands out shared ownership and releases the lock on return, so a slow query does not hold m_,
  // and a close meanwhile drops only the map's reference.
  std::shared_ptr<sql::Connection> find(const std::string& address) {
    std::lock_guard l(m_);
    auto it = open_.find(address);
    return it == open_.end() ? nullptr : it->second;
  }

  static Result<std::string> text_arg(const Json& args, const std::string& command, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return err("command " + command + " missing required key " + key);
    if (!it->is_string()) return err("command " + command + " expected a text for key " + key);
    return it->get<std::string>();
  }

  void run(App& app, const std::string& command, const Json& args, const Responder& reply) {
    if (command == "close") {
      auto db = args.find("db");
      std::lock_guard l(m_);
      // Without a db, close drops every connection and resolves true even if none was open.
      if (db == args.end() || db->is_null()) {
        open_.clear();
      } else if (!db->is_string() || open_.erase(db->get<std::string>()) == 0) {
        reply.reject_text("database " + (db->is_string() ? db->get<std::string>() : db->dump()) + " not loaded");
        return;
      }
      reply.resolve(true);
      return;
    }
    auto db = text_arg(args, command, "db");
    if (!db) return reply.reject_text(db.error());
    if (command == "load") {
      auto c = open(app, *db);
      if (!c) return reply.reject_text(c.error());
      return reply.resolve(*db);
    }
    auto query = text_arg(args, command, "query");
    if (!query) return reply.reject_text(query.error());
    auto conn = find(*db);
    if (!conn) return reply.reject_text("database " + *db + " not loaded");
    Json values = args.value("values", Json::array());
    if (command == "execute") {
      auto r = conn->execute(*query, values);
      if (!r) return reply.reject_text(r.error());
      // The page receives a two-element array: one inserted row with id 7 arrives as [1, 7].
      return reply.resolve(Json::array({r->rows_affected, r->last_insert_id}));
    }
    auto rows = conn->select(*query, values);
    if (!rows) return reply.reject_text(rows.error());
    reply.resolve(std::move(*rows));
  }

  std::string preload_;
  std::vector<SqlMigration> migrations_;
  std::mutex m_;
  std::map<std::string, std::shared_ptr<sql::Connection>> open_;
};

}  // namespace

ServicePtr make_sql_service(std::string connection, std::vector<SqlMigration> migrations) {
  return std::make_unique<SqlService>(std::move(connection), std::move(migrations));
}

}  // namespace corvanta::shell
