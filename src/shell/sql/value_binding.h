#pragma once
// Conversion between JSON values and SQLite parameters / result columns.
#include <nlohmann/json.hpp>

#include "common/result.h"

struct sqlite3_stmt;

namespace corvanta::shell::sql {

// Binds `value` to parameter `index` (1-based). null → NULL, booleans → 0/1, integers → INTEGER,
// other numbers → REAL, strings → TEXT, arrays and objects → their JSON text.
Status bind_value(sqlite3_stmt* stmt, int index, const nlohmann::ordered_json& value);

// Reads column `col` of the current row: INTEGER/REAL → number, TEXT → string, NULL → null,
// BLOB → array of byte values.
nlohmann::ordered_json column_value(sqlite3_stmt* stmt, int col);

}  // namespace corvanta::shell::sql
