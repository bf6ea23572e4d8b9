/*
 * Drives the SQL service against a real SQLite file under a fake app's config folder. The fixture
 * builds a service from a list of migrations, runs its init, then sends page commands through
 * handle and reads the answers back from a recording sink. Services started within one test share
 * the same app and so the same file, which is how a test sees what an earlier start left behind.
 * Covered are the checks on recorded migrations, rollback of a failing one, bound values, refused
 * calls, and closing and reloading a connection.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "shell/services/factories.h"
#include "shell/sql/migrator.h"
#include "support/fake_app.h"

namespace {

using corvanta::shell::Invoke;
using corvanta::shell::Json;
using corvanta::shell::RecordingSink;
using corvanta::shell::Responder;
using corvanta::shell::SqlMigration;

// Serves both as the connection's key in the commands and, after the "sqlite:" prefix, as the file
// name expected inside the config folder.
constexpr const char* kDb = "sqlite:corvanta.db";

// "CREATE TABLE IF NOT EXISTS name (" + one indented line per column + ");", as start-up declares.
std::string create_table(const std::string& table, const std::vector<std::string>& columns) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + table + " (";
  // The comma goes between columns and not after the last one, which SQLite would reject.
  // Whitespace counts too: the recorded checksum covers the exact text, so a changed indent here
  // would give a different checksum.
  for (size_t i = 0; i < columns.size(); ++i) sql += "\n                " + columns[i] + (i + 1 < columns.size() ? "," : "");
  return sql + "\n            );";
}

// Builds a new list on each call, so a test can edit its copy without touching the others. Tests
// rely on the positions: index 0 is version 1, index 1 is version 2, and the last entry is version
// 3.
std::vector<SqlMigration> app_migrations() {
  return {
      {1, "create_offline_queue",
       create_table("offline_queue",
                    {"id TEXT PRIMARY KEY", "type TEXT NOT NULL", "payload TEXT NOT NULL", "organisation_id TEXT NOT NULL",
                     "retry_count INTEGER DEFAULT 0", "created_at TEXT NOT NULL"})},
      {2, "create_drafts",
       create_table("drafts",
                    {"id TEXT PRIMARY KEY", "organisation_id TEXT NOT NULL", "workspace_id TEXT", "type TEXT NOT NULL",
                     "content TEXT NOT NULL", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"})},
      {3, "create_cache",
       create_table("cache", {"key TEXT PRIMARY KEY", "organisation_id TEXT NOT NULL", "value TEXT NOT NULL",
                              "cached_at TEXT NOT NULL"})},
  };
}

// GoogleTest constructs a new fixture for each test, so the FakeApp is not carried over from one
// test to the next, while several start() calls inside one test work on the same app.
class SqlStore : public ::testing::Test {
 protected:
  // Hands back the service even when init fails. The failure shows up only through the error
  // pointer, which is set to "" on success, so a caller that omits it will notice a failed start
  // only from later calls.
  corvanta::shell::ServicePtr start(std::vector<SqlMigration> migrations, std::string* error = nullptr) {
    auto svc = corvanta::shell::make_sql_service(kDb, std::move(migrations));
    auto st = svc->init(app);
    if (error) *error = st.ok() ? "" : st.error();
    return svc;
  }
  // Sends one command the way the page does: the envelope carries the prefixed name and handle
  // gets the bare one. The EXPECT checks that the service took the command, not that it succeeded;
  // success or refusal is in the answer that wait() returns.
  RecordingSink::Answer call(corvanta::shell::Service& svc, const std::string& cmd, Json args) {
    Invoke inv;
    inv.command = "plugin:sql|" + cmd;
    inv.body.json = std::move(args);
    auto sink = std::make_shared<RecordingSink>();
    EXPECT_TRUE(svc.handle(app, cmd, inv, Responder(sink)));
    return sink->wait();
  }
  // For calls that should succeed. A refusal is recorded with its text but does not end the test,
  // and the returned value is then whatever the refusal carried.
  Json ok(corvanta::shell::Service& svc, const std::string& cmd, Json args) {
    auto a = call(svc, cmd, std::move(args));
    EXPECT_TRUE(a.ok) << cmd << ": " << a.value.dump();
    return a.value;
  }
  Json select(corvanta::shell::Service& svc, const std::string& q, Json values = Json::array()) {
    return ok(svc, "select", {{"db", kDb}, {"query", q}, {"values", values}});
  }
  // The answer is an array: element 0 is the number of rows changed, element 1 the last inserted
  // row id.
  Json execute(corvanta::shell::Service& svc, const std::string& q, Json values = Json::array()) {
    return ok(svc, "execute", {{"db", kDb}, {"query", q}, {"values", values}});
  }
  // The checksum goes through SQL hex() because a blob would otherwise come back as an array of
  // byte numbers. Ordering by version lets callers compare row i with declared migration i.
  Json bookkeeping(corvanta::shell::Service& svc) {
    return select(svc,
                  "SELECT version, description, installed_on, success, hex(checksum) AS checksum, "
                  "execution_time FROM _corvanta_migrations ORDER BY version");
  }

  corvanta::testing::FakeApp app;
};

// Upper-case digits, to match what SQLite's hex() returns in bookkeeping().
std::string hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte above 0x7F in a signed char would give a negative index into
  // the digit table. For 0xAB the high half picks d[10] and the low half d[11], giving "AB".
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Databases written by earlier versions keep their checksums: the value is SHA-384 of the text.
TEST(MigrationChecksum, IsSha384OfTheStatementText) {
  using corvanta::shell::sql::migration_checksum;
  EXPECT_EQ(hex(migration_checksum("")),
            "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898B95B");
  // Literal digests pin the algorithm itself. The other tests compare the service with
  // migration_checksum, so a change made to both at once would pass there, yet databases already
  // on disk would be reported as modified.
  EXPECT_EQ(hex(migration_checksum("abc")),
            "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7");
}

TEST_F(SqlStore, FreshProfileGetsPrivateFolderTablesAndOneBookkeepingRowPerMigration) {
  // The folder must be absent so that the service has to create it; otherwise the mode checked
  // below would be that of a folder made by someone else.
  std::filesystem::remove_all(app.paths().config_dir);
  std::string error;
  auto svc = start(app_migrations(), &error);
  ASSERT_EQ(error, "");

  struct stat st {};
  ASSERT_EQ(::stat(app.paths().config_dir.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: owner only, nothing
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(app.paths().config_dir + "/corvanta.db"));

  // In LIKE a bare underscore matches any single character, so '_%' would exclude every non-empty
  // name. The escape makes it a literal underscore and hides just tables such as
  // _corvanta_migrations.
  auto tables = select(*svc,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '\\_%' "
                       "ESCAPE '\\' ORDER BY name");
  EXPECT_EQ(tables, Json::parse(R"([{"name":"cache"},{"name":"drafts"},{"name":"offline_queue"}])"));

  auto rows = bookkeeping(*svc);
  auto declared = app_migrations();
  // Fatal on mismatch, because the loop indexes rows by the position in the declared list.
  ASSERT_EQ(rows.size(), declared.size());
  for (size_t i = 0; i < declared.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["version"], declared[i].version);
    EXPECT_EQ(rows[i]["description"], declared[i].description);
    EXPECT_EQ(rows[i]["success"], 1);
    // Computed from the declared text, so this also shows that the service hashes the statement as
    // given, without trimming or reformatting it.
    EXPECT_EQ(rows[i]["checksum"], hex(corvanta::shell::sql::migration_checksum(declared[i].sql)));
    EXPECT_EQ(rows[i]["checksum"].get<std::string>().size(), 96u);  // SHA-384
    EXPECT_GE(rows[i]["execution_time"].get<std::int64_t>(), 0);    // measured, no longer -1
    EXPECT_TRUE(rows[i]["installed_on"].is_string());
  }
  // SQLite keeps this setting per connection and normally leaves it off, so the service has to
  // switch it on whenever it opens a database.
  EXPECT_EQ(select(*svc, "PRAGMA foreign_keys"), Json::parse(R"([{"foreign_keys":1}])"));
}

TEST_F(SqlStore, SecondStartKeepsRowsAndRerunsNothing) {
  // Declared outside the block so that the snapshot outlives the first service, which is shut down
  // and released before the second one opens the file.
  Json before;
  {
    auto svc = start(app_migrations());
    execute(*svc, "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?)",
            {"k", "o", "\"v\"", "t"});
    before = bookkeeping(*svc);
    svc->shutdown();
  }
  std::string error;
  auto svc = start(app_migrations(), &error);
  ASSERT_EQ(error, "");
  // The snapshot includes installed_on and execution_time, so a migration that was run and
  // recorded again would very likely show even though its version and checksum were the same.
  EXPECT_EQ(bookkeeping(*svc), before);
  EXPECT_EQ(select(*svc, "SELECT key FROM cache"), Json::parse(R"([{"key":"k"}])"));
}

// The cases share one database. It is filled once with the proper list, then opened with altered
// lists that must each be refused.
TEST_F(SqlStore, RecordedMigrationsMustStillMatchTheDeclaredList) {
  struct Case {
    const char* name;
    // Edits a fresh copy of the declared list in place.
    std::function<void(std::vector<SqlMigration>&)> change;
    std::string error;
  };
  // One trailing space is enough to count as modified, since the checksum is over the raw text.
  // Renumbering 1 to 7 leaves versions 7, 2 and 3 declared, so recorded version 1 has no
  // counterpart and is reported as missing, just like a dropped one.
  const std::vector<Case> cases = {
      {"edited text", [](auto& m) { m[1].sql += " "; }, "migration 2 was previously applied but has been modified"},
      {"version dropped", [](auto& m) { m.pop_back(); },
       "migration 3 was previously applied but is missing in the resolved migrations"},
      {"version renumbered", [](auto& m) { m[0].version = 7; },
       "migration 1 was previously applied but is missing in the resolved migrations"},
  };
  { start(app_migrations())->shutdown(); }
  // A refused start must not alter the records, or the next case would meet a different database
  // and give another error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto migrations = app_migrations();
    c.change(migrations);
    std::string error;
    start(migrations, &error);
    EXPECT_EQ(error, c.error);
  }
  // The untouched list still loads.
  std::string error;
  // Also shows that the refused version 7 was not recorded: it would now be missing from the list
  // and fail this start.
  start(app_migrations(), &error);
  EXPECT_EQ(error, "");
}

TEST_F(SqlStore, FailingMigrationLeavesNoTraceAndStopsStartUp) {
  auto migrations = app_migrations();
  // The first statement is valid and the second fails, so the table has already been created when
  // the error comes. Only running both in one transaction can undo it.
  migrations.push_back({4, "broken", "CREATE TABLE half (x INTEGER);\nINSERT INTO missing VALUES (1);"});
  std::string error;
  start(migrations, &error);
  // The message has to carry both the migration's version and SQLite's own reason.
  EXPECT_NE(error.find("migration 4"), std::string::npos) << error;
  EXPECT_NE(error.find("no such table: missing"), std::string::npos) << error;

  std::string again;
  // Starting with the three original migrations is itself a check: a leftover row for version 4
  // would be refused as applied but missing from the list.
  auto svc = start(app_migrations(), &again);
  ASSERT_EQ(again, "");
  EXPECT_EQ(select(*svc, "SELECT count(*) AS n FROM sqlite_master WHERE name = 'half'"), Json::parse(R"([{"n":0}])"));
  EXPECT_EQ(bookkeeping(*svc).size(), 3u);
}

TEST_F(SqlStore, InterfaceStatementsRoundTrip) {
  auto svc = start(app_migrations());
  // Start-up has already opened this database; loading it again must succeed and answer with the
  // same address.
  EXPECT_EQ(ok(*svc, "load", {{"db", kDb}}), kDb);

  const std::string enqueue =
      "INSERT INTO offline_queue (id, type, payload, organisation_id, retry_count, created_at) VALUES (?, ?, ?, ?, 0, ?)";
  // Quotes, a semicolon and a comment marker would break or extend the statement if the value were
  // pasted into the SQL text. Bound as a parameter, it must come back unchanged.
  const Json payload = {{"channelId", "c1"}, {"content", "it's \"quoted\"; DROP TABLE cache; --"}};
  struct Row {
    const char* id;
    const char* org;
    const char* at;
  };
  // Inserted out of time order, so the order of the listing can come only from ORDER BY. Row r3 is
  // the earliest but belongs to B, which shows up a missing organisation filter.
  const Row rows[] = {{"r2", "A", "2024-01-01T10:00:02.000Z"},
                      {"r1", "A", "2024-01-01T10:00:01.000Z"},
                      {"r3", "B", "2024-01-01T10:00:00.000Z"}};
  for (const auto& r : rows) {
    auto res = execute(*svc, enqueue, {r.id, "message", payload.dump(), r.org, r.at});
    ASSERT_TRUE(res.is_array());
    EXPECT_EQ(res[0], 1);
  }
  EXPECT_EQ(execute(*svc, "SELECT 1")[0], 0);  // nothing changed by a read
  // Element 1 is 1 because this is the first row in drafts; a table with a TEXT primary key still
  // has SQLite's integer row id.
  EXPECT_EQ(execute(*svc, "INSERT INTO drafts VALUES ('d', 'o', NULL, 't', 'c', 'x', 'y')")[1], 1);
  // The page reads rows as text: keys in the statement's column order, not sorted.
  EXPECT_EQ(select(*svc, "SELECT * FROM drafts").dump(),
            R"([{"id":"d","organisation_id":"o","workspace_id":null,"type":"t","content":"c","created_at":"x",)"
            R"("updated_at":"y"}])");

  // Sorting created_at as text gives time order because the timestamps have one fixed-width
  // format, largest unit first.
  const std::string list =
      "SELECT id, type, payload, organisation_id, created_at FROM offline_queue WHERE organisation_id = ? "
      "ORDER BY created_at";
  auto listed = select(*svc, list, {"A"});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "r1");
  EXPECT_EQ(listed[1]["id"], "r2");
  EXPECT_EQ(Json::parse(listed[0]["payload"].get<std::string>()), payload);
  EXPECT_EQ(listed[0]["type"], "message");
  EXPECT_EQ(listed[0]["organisation_id"], "A");
  EXPECT_EQ(listed[0]["created_at"], "2024-01-01T10:00:01.000Z");
  EXPECT_EQ(listed[0].size(), 5u);

  // The first delete changes one row and the repeat changes none, so the count belongs to the
  // statement just run and deleting a missing id is not an error.
  EXPECT_EQ(execute(*svc, "DELETE FROM offline_queue WHERE id = ?", {"r1"})[0], 1);
  EXPECT_EQ(execute(*svc, "DELETE FROM offline_queue WHERE id = ?", {"r1"})[0], 0);
  EXPECT_EQ(select(*svc, list, {"A"}).size(), 1u);
  EXPECT_EQ(select(*svc, list, {"B"}).size(), 1u);

  // The upsert relies on key being the primary key of cache: a second write to the same key
  // replaces value and cached_at in the existing row instead of failing.
  const std::string put =
      "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?) ON CONFLICT(key) DO UPDATE "
      "SET value = excluded.value, cached_at = excluded.cached_at";
  const std::string get = "SELECT value FROM cache WHERE key = ? AND organisation_id = ?";
  execute(*svc, put, {"corvanta:accessToken", "__auth__", "\"first\"", "2024-01-01T00:00:00.000Z"});
  execute(*svc, put, {"corvanta:accessToken", "__auth__", "\"second\"", "2024-01-02T00:00:00.000Z"});
  // Reads without a filter, so a second row left by the upsert would show here.
  EXPECT_EQ(select(*svc, "SELECT value, cached_at FROM cache"),
            Json::parse(R"([{"value":"\"second\"","cached_at":"2024-01-02T00:00:00.000Z"}])"));
  // The key exists, but under "__auth__"; asking with another organisation gives an empty array,
  // not an error.
  EXPECT_EQ(select(*svc, get, {"corvanta:accessToken", "other"}), Json::array());
  EXPECT_EQ(
      execute(*svc, "DELETE FROM cache WHERE key = ? AND organisation_id = ?", {"corvanta:accessToken", "__auth__"})[0], 1);
  EXPECT_EQ(select(*svc, get, {"corvanta:accessToken", "__auth__"}), Json::array());
}

TEST_F(SqlStore, ValuesAreBoundAsParametersAndReadBackByType) {
  auto svc = start(app_migrations());
  struct Case {
    Json value;
    Json read_back;
    // The storage class that SQLite's typeof() reports for the bound value.
    const char* sql_type;
  };
  // SQLite has no boolean type, so true is bound as integer 1. The large number is -(2^53 + 1),
  // which a double cannot represent, so a detour through floating point would change it. An object
  // is bound as its compact JSON text and comes back as a string, not as an object.
  const std::vector<Case> cases = {
      {nullptr, nullptr, "null"},
      {true, 1, "integer"},
      {-9007199254740993LL, -9007199254740993LL, "integer"},
      {2.5, 2.5, "real"},
      {"x'); DROP TABLE cache; --", "x'); DROP TABLE cache; --", "text"},
      {"ünïcødé ✓", "ünïcødé ✓", "text"},
      {Json::parse(R"({"a":[1,2]})"), R"({"a":[1,2]})", "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The value is bound twice because each question mark is its own parameter: one is read back,
    // the other gives its type.
    auto rows = select(*svc, "SELECT ? AS v, typeof(?) AS t", {c.value, c.value});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["v"], c.read_back);
    EXPECT_EQ(rows[0]["t"], c.sql_type);
  }
  // A blob is returned as an array of byte values: 0x00 becomes 0 and 0xFF becomes 255.
  EXPECT_EQ(select(*svc, "SELECT x'00ff' AS b"), Json::parse(R"([{"b":[0,255]}])"));
  // Would fail if the DROP TABLE text among the cases had been run as SQL.
  EXPECT_EQ(select(*svc, "SELECT count(*) AS n FROM cache"), Json::parse(R"([{"n":0}])"));
}

TEST_F(SqlStore, RefusedCallsAnswerWithAClearError) {
  auto svc = start(app_migrations());
  // The child insert below uses 5 while parent is empty, so the enforced foreign key must reject
  // it.
  execute(*svc, "CREATE TABLE parent (id INTEGER PRIMARY KEY)");
  execute(*svc, "CREATE TABLE child (p INTEGER REFERENCES parent(id))");
  struct Case {
    const char* cmd;
    Json args;
    std::string error_part;
  };
  // Covers an address that is not loaded, names that would leave the config folder or carry URI
  // options, missing keys, bad SQL, a broken constraint, and value counts below and above the
  // number of placeholders. Too many values is an error as well; extras are not dropped.
  const std::vector<Case> cases = {
      {"execute", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}, "database sqlite:other.db not loaded"},
      {"load", {{"db", "sqlite:../escape.db"}}, "invalid database name in sqlite:../escape.db"},
      {"load", {{"db", "sqlite:/tmp/abs.db"}}, "invalid database name"},
      {"load", {{"db", "sqlite:x.db?mode=memory"}}, "invalid database name"},
      {"load", {{"db", "postgres://host/db"}}, "unsupported database address"},
      {"load", Json::object(), "command load missing required key db"},
      {"select", {{"db", kDb}}, "command select missing required key query"},
      {"execute", {{"db", kDb}, {"query", "SELEC 1"}}, "syntax error"},
      {"execute",
       {{"db", kDb}, {"query", "INSERT INTO child VALUES (?)"}, {"values", {5}}},
       "FOREIGN KEY constraint failed"},
      {"execute",
       {{"db", kDb}, {"query", "INSERT INTO parent VALUES (?)"}, {"values", Json::array()}},
       "the query expects 1 values but 0 were given"},
      {"execute",
       {{"db", kDb}, {"query", "INSERT INTO parent VALUES (?)"}, {"values", {1, 2}}},
       "the query expects 1 values but 2 were given"},
      {"close", {{"db", "sqlite:other.db"}}, "database sqlite:other.db not loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
    auto a = call(*svc, c.cmd, c.args);
    EXPECT_FALSE(a.ok);
    ASSERT_TRUE(a.value.is_string());
    // Matches a part of the message, so the text around it may vary, such as SQLite's detail after
    // "syntax error".
    EXPECT_NE(a.value.get<std::string>().find(c.error_part), std::string::npos) << a.value;
  }
  // The calls with the wrong number of values must fail before anything is inserted.
  EXPECT_EQ(select(*svc, "SELECT count(*) AS n FROM parent"), Json::parse(R"([{"n":0}])"));
  EXPECT_FALSE(std::filesystem::exists(app.root() + "/escape.db"));
}

TEST_F(SqlStore, StatementsCannotReachOtherFiles) {
  auto svc = start(app_migrations());
  // The folder has to exist: otherwise opening a file there could fail for that reason alone, and
  // the emptiness check at the end would have nothing to look at.
  const std::string dir = app.root() + "/elsewhere";
  std::filesystem::create_directories(dir);
  struct Case {
    std::string query;
    std::string error_part;
  };
  // Statements refused while being prepared report "not authorized"; those stopped during
  // execution report "authorization denied". In the first case the CREATE TABLE depends on the
  // ATTACH before it, so it must not take effect either.
  const std::vector<Case> cases = {
      {"ATTACH DATABASE '" + dir + "/x.db' AS o; CREATE TABLE o.t(x)", "not authorized"},
      {"ATTACH '" + dir + "/x.db' AS o", "not authorized"},
      {"ATTACH 'file:" + dir + "/u.db?mode=rwc' AS u", "not authorized"},
      // VACUUM INTO attaches its target while it runs: refused then.
      {"VACUUM INTO '" + dir + "/v.db'", "authorization denied"},
      {"VACUUM INTO 'file:" + dir + "/w.db'", "authorization denied"},
      {"DETACH DATABASE temp", "not authorized"},
      {"SELECT load_extension('" + dir + "/ext.so')", "not authorized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto a = call(*svc, "execute", {{"db", kDb}, {"query", c.query}, {"values", Json::array()}});
    EXPECT_FALSE(a.ok);
    ASSERT_TRUE(a.value.is_string());
    EXPECT_NE(a.value.get<std::string>().find(c.error_part), std::string::npos) << a.value;
  }
  // An error answer is not enough: no target file may have been created before the refusal.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // The database itself is still in use.
  execute(*svc, "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?)", {"k", "o", "v", "now"});
  EXPECT_EQ(select(*svc, "SELECT value FROM cache WHERE key = ?", {"k"}), Json::parse(R"([{"value":"v"}])"));
}

TEST_F(SqlStore, CloseForgetsTheConnectionUntilLoadedAgain) {
  auto svc = start(app_migrations());
  // A database without declared migrations can be opened by load while the service runs.
  EXPECT_EQ(ok(*svc, "load", {{"db", "sqlite:second.db"}}), "sqlite:second.db");
  // Closing one address leaves the other connection open, as the next two calls show.
  EXPECT_EQ(ok(*svc, "close", {{"db", kDb}}), true);
  EXPECT_FALSE(call(*svc, "select", {{"db", kDb}, {"query", "SELECT 1"}}).ok);
  EXPECT_TRUE(call(*svc, "select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).ok);
  // Without a db key, close is not tied to one address; the remaining second.db connection goes
  // too.
  EXPECT_EQ(ok(*svc, "close", Json::object()), true);
  EXPECT_FALSE(call(*svc, "select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).ok);
  EXPECT_EQ(ok(*svc, "load", {{"db", kDb}}), kDb);
  // Three rows after the reload mean that the same file was opened again, with its bookkeeping
  // neither lost nor repeated.
  EXPECT_EQ(select(*svc, "SELECT count(*) AS n FROM _corvanta_migrations"), Json::parse(R"([{"n":3}])"));
}

}  // namespace
