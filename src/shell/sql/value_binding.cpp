/*
 * Moves single values between JSON and SQLite. Binding switches on the JSON type to pick a
 * sqlite3_bind call, and reading switches on the storage class reported for the column. The two
 * are not exact inverses: a blob is read as an array of numbers, and binding that array again
 * stores JSON text.
 */
#include "shell/sql/value_binding.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

namespace corvanta::shell::sql {

Status bind_value(sqlite3_stmt* stmt, int index, const nlohmann::ordered_json& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded: rc = sqlite3_bind_null(stmt, index); break;
    case nlohmann::ordered_json::value_t::boolean: rc = sqlite3_bind_int(stmt, index, v.get<bool>() ? 1 : 0); break;
    case nlohmann::ordered_json::value_t::number_integer: rc = sqlite3_bind_int64(stmt, index, v.get<std::int64_t>()); break;
    case nlohmann::ordered_json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      // SQLite integers are signed 64-bit. 9223372036854775807 still binds as INTEGER, while
      // 9223372036854775808 goes in as REAL and larger values may lose low digits.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        rc = sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
      else rc = sqlite3_bind_double(stmt, index, static_cast<double>(u));
      break;
    }
    case nlohmann::ordered_json::value_t::number_float: rc = sqlite3_bind_double(stmt, index, v.get<double>()); break;
    case nlohmann::ordered_json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case nlohmann::ordered_json::value_t::binary: {
      const auto& b = v.get_binary();
      rc = sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
      break;
    }
    case nlohmann::ordered_json::value_t::array:
    case nlohmann::ordered_json::value_t::object: {
      std::string s = v.dump();
      // `s` dies at the end of this case, before the statement is stepped, so SQLITE_TRANSIENT is
      // needed to make SQLite take its own copy.
      rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) return err(sqlite3_errstr(rc));
  return {};
}

nlohmann::ordered_json column_value(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt, col);
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT: {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      // The text must be fetched before its length, because sqlite3_column_text may convert the
      // value and sqlite3_column_bytes then reports the converted size.
      return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_BLOB: {
      // A zero-length blob yields a null pointer with n = 0, so the loop never reads it and the
      // result is an empty array.
      auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, col));
      int n = sqlite3_column_bytes(stmt, col);
      nlohmann::ordered_json arr = nlohmann::ordered_json::array();
      for (int i = 0; i < n; ++i) arr.push_back(p[i]);
      return arr;
    }
    default: return nullptr;
  }
}

}  // namespace corvanta::shell::sql
