/*
 * Checks the database migrations in two ways: as text and by running them. The first test pins
 * number, order, version, description and length of the statements, and compares one of them in
 * full. The second runs them in list order on an in-memory SQLite database and then queries a
 * column of each table.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "lib/migrations.h"

namespace corvanta::lib {
namespace {

TEST(Migrations, TextsAreByteExact) {
  struct Case {
    std::int64_t version;
    const char* description;
    const char* head;
    // The exact byte count catches a change in the middle of a statement, which the checks of head
    // and ending would miss, as long as it alters the length.
    std::size_t length;
  } cases[] = {
      {1, "create_offline_queue", "CREATE TABLE IF NOT EXISTS offline_queue (\n                id TEXT PRIMARY KEY,\n", 304},
      {2, "create_drafts", "CREATE TABLE IF NOT EXISTS drafts (\n                id TEXT PRIMARY KEY,\n", 327},
      {3, "create_cache", "CREATE TABLE IF NOT EXISTS cache (\n                key TEXT PRIMARY KEY,\n", 211},
  };
  auto list = migrations();
  ASSERT_EQ(list.size(), std::size(cases));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& m = list[i];
    const auto& c = cases[i];
    EXPECT_EQ(m.version, c.version);
    EXPECT_EQ(m.description, c.description);
    EXPECT_EQ(m.kind, shell::SqlMigration::Kind::Up);
    EXPECT_EQ(m.sql.size(), c.length) << m.description;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(m.sql.rfind(c.head, 0), 0u) << m.sql;
    EXPECT_TRUE(m.sql.ends_with("NOT NULL\n            );")) << m.sql;
  }
  EXPECT_EQ(list[0].sql,
            "CREATE TABLE IF NOT EXISTS offline_queue (\n"
            "                id TEXT PRIMARY KEY,\n"
            "                type TEXT NOT NULL,\n"
            "                payload TEXT NOT NULL,\n"
            "                organisation_id TEXT NOT NULL,\n"
            "                retry_count INTEGER DEFAULT 0,\n"
            "                created_at TEXT NOT NULL\n"
            "            );");
}

TEST(Migrations, CreateTheThreeTablesInSqlite) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  for (const auto& m : migrations()) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, m.sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message stays null when the statement succeeds, and sqlite3_free accepts null.
    sqlite3_free(error);
  }
  struct Column {
    const char* table;
    const char* column;
  } columns[] = {{"offline_queue", "retry_count"}, {"drafts", "workspace_id"}, {"cache", "cached_at"}};
  // The tables are empty, but SQLite refuses to prepare a query that names an unknown table or
  // column, so success proves both exist.
  for (const auto& c : columns) {
    std::string q = std::string("SELECT ") + c.column + " FROM " + c.table;
    EXPECT_EQ(sqlite3_exec(db, q.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << q;
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace corvanta::lib
