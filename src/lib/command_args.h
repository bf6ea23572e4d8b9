#pragma once
// Argument extraction for the application's commands: each keyed argument is read from the JSON
// body with the exact rejection texts the interface sees.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "shell/ipc.h"

namespace corvanta::lib {

// How a command appears inside error texts: snake_case names bare, hyphenated names in double
// quotes.
std::string command_display_name(const std::string& command);

Result<std::string> arg_string(const shell::Invoke& invoke, const std::string& key);
Result<std::uint32_t> arg_u32(const shell::Invoke& invoke, const std::string& key);
Result<std::uint64_t> arg_usize(const shell::Invoke& invoke, const std::string& key);
// Absent or null: "not given".
Result<std::optional<std::uint64_t>> arg_optional_u64(const shell::Invoke& invoke, const std::string& key);

}  // namespace corvanta::lib
