/*
 * Builds the path of a database file from an address given by the page, and creates a private
 * folder on demand.
 */
#include "shell/sql/db_address.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace corvanta::shell::sql {

Result<std::string> resolve_db_path(const std::string& address, const std::string& config_dir) {
  static const std::string kPrefix = "sqlite:";
  if (address.compare(0, kPrefix.size(), kPrefix) != 0)
    return err("unsupported database address " + address + ": only sqlite: databases are available");
  std::string name = address.substr(kPrefix.size());
  // With the folder /c, sqlite:app.db gives /c/app.db, while sqlite:../app.db is refused for its
  // slash. 255 bytes is the usual limit for a file name on Linux.
  bool plain = !name.empty() && name != "." && name != ".." && name.size() <= 255;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '?' || c == '#' || c == ':' || static_cast<unsigned char>(c) < 0x20) plain = false;
  if (!plain) return err("invalid database name in " + address + ": expected a plain file name");
  return config_dir + "/" + name;
}

Status ensure_private_dir(const std::string& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return {};
  auto parent = std::filesystem::path(dir).parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return err("unable to create folder " + parent.string() + ": " + ec.message());
  }
  // EEXIST is accepted because another process may create the folder after the test above. A
  // folder that already exists keeps its permissions.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return err("unable to create folder " + dir + ": " + std::strerror(errno));
  return {};
}

}  // namespace corvanta::shell::sql
