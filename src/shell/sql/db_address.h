#pragma once
// Turns a database address of the page ("sqlite:corvanta.db") into a file in the application's
// configuration folder.
#include <string>

#include "common/result.h"

namespace corvanta::shell::sql {

// Only "sqlite:" followed by a plain file name is accepted: the page chooses a database, never a
// place on disk, so separators, "." and ".." and URI parameters are refused.
Result<std::string> resolve_db_path(const std::string& address, const std::string& config_dir);

// Creates `dir` (and missing parents) when missing; the folder itself is made private (0700).
Status ensure_private_dir(const std::string& dir);

}  // namespace corvanta::shell::sql
