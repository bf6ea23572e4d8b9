/*
 * Turns one keyed argument of a command call into a typed C++ value or an error text. The arg_
 * readers go through lookup first, which settles whether the key is present, then check the JSON
 * type; the integer readers share unsigned_value for sign and range. An error is worded where it
 * is found and passed up unchanged. The pointer lookup hands back points into the call's own body,
 * so it holds only while that Invoke lives unmodified.
 */
#include "lib/command_args.h"

#include <limits>

namespace corvanta::lib {

namespace {

using shell::Json;

// Scalars show their value, containers only their kind. dump() adds JSON quotes and escapes to a
// string, so abc reads: string "abc".
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown value";
  }
}

Error invalid(const shell::Invoke& invoke, const std::string& key, const std::string& inner) {
  return err("invalid args `" + key + "` for command `" + command_display_name(invoke.command) + "`: " + inner);
}

// The JSON value under `key`, a null pointer when the key is absent, or the extraction error.
Result<const Json*> lookup(const shell::Invoke& invoke, const std::string& key, bool optional) {
  const std::string name = command_display_name(invoke.command);
  // Tested before the JSON is looked at, so a bytes payload is an error even for an optional
  // argument.
  if (invoke.body.raw)
    return invalid(invoke, key,
                   "command " + name + " expected a value for key " + key + " but the IPC call used a bytes payload");
  const Json& body = invoke.body.json;
  if (body.is_object()) {
    auto it = body.find(key);
    if (it != body.end()) return &*it;
  } else if (optional) {
    // Arguments that are no object cannot hold the key: an optional one would silently read as
    // "not given".
    return invalid(invoke, key, "invalid type: " + describe(body) + ", expected a map");
  }
  // Success with a null pointer: callers passing optional = true must test it before
  // dereferencing.
  if (optional) return static_cast<const Json*>(nullptr);
  // A required key also ends here when the body is no object, so an array body reads as a missing
  // key, not as a wrong type.
  return invalid(invoke, key, "command " + name + " missing required key " + key);
}

Result<std::uint64_t> unsigned_value(const shell::Invoke& invoke, const std::string& key, const Json& v, std::uint64_t max,
                                     const char* expected) {
  // Values built in C++ from plain ints are stored signed; a non-negative one is still valid.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    auto n = v.get<std::uint64_t>();
    // The bound is inclusive: for arg_u32, 4294967295 passes and 4294967296 is an invalid value.
    if (n > max) return invalid(invoke, key, "invalid value: " + describe(v) + ", expected " + expected);
    return n;
  }
  if (v.is_number_integer())  // negative
    return invalid(invoke, key, "invalid value: " + describe(v) + ", expected " + expected);
  // Floats land here even when whole: 1.0 is an invalid type, while -1 above is an invalid value.
  return invalid(invoke, key, "invalid type: " + describe(v) + ", expected " + expected);
}

}  // namespace

std::string command_display_name(const std::string& command) {
  if (command.find('-') != std::string::npos) return "\"" + command + "\"";
  return command;
}

Result<std::string> arg_string(const shell::Invoke& invoke, const std::string& key) {
  auto v = lookup(invoke, key, false);
  if (!v) return std::move(v).take_error();
  // No null check is needed: a required lookup that succeeds always points at a value.
  if (!(*v)->is_string()) return invalid(invoke, key, "invalid type: " + describe(**v) + ", expected a string");
  return (*v)->get<std::string>();
}

Result<std::uint32_t> arg_u32(const shell::Invoke& invoke, const std::string& key) {
  auto v = lookup(invoke, key, false);
  if (!v) return std::move(v).take_error();
  auto n = unsigned_value(invoke, key, **v, std::numeric_limits<std::uint32_t>::max(), "an unsigned 32-bit integer");
  if (!n) return std::move(n).take_error();
  // The cast loses nothing, as unsigned_value has already bounded the number.
  return static_cast<std::uint32_t>(*n);
}

Result<std::uint64_t> arg_usize(const shell::Invoke& invoke, const std::string& key) {
  auto v = lookup(invoke, key, false);
  if (!v) return std::move(v).take_error();
  return unsigned_value(invoke, key, **v, std::numeric_limits<std::size_t>::max(), "an unsigned machine-size integer");
}

Result<std::optional<std::uint64_t>> arg_optional_u64(const shell::Invoke& invoke, const std::string& key) {
  auto v = lookup(invoke, key, true);
  if (!v) return std::move(v).take_error();
  // The pointer test must come first, since is_null() dereferences it.
  if (*v == nullptr || (*v)->is_null()) return std::optional<std::uint64_t>();
  auto n = unsigned_value(invoke, key, **v, std::numeric_limits<std::uint64_t>::max(), "an unsigned 64-bit integer");
  if (!n) return std::move(n).take_error();
  return std::optional<std::uint64_t>(*n);
}

}  // namespace corvanta::lib
