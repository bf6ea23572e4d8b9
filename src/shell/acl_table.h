#pragma once
// The permission model behind the authority: permission manifests (the application's and the
// built-in services'), the capabilities the configuration enables, and their resolution into the
// table of allowed commands with their URL scopes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/profile.h"
#include "shell/ipc.h"

namespace corvanta::shell::acl {

struct Scope {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct Permission {
  std::string id;                     // "allow-fetch"
  std::vector<std::string> commands;  // allowed commands (service-local names)
  std::optional<Scope> scope;
};

struct Manifest {
  std::string key;  // "__app-acl__", "core:window", "http"
  std::vector<Permission> permissions;
  // Permission sets by id ("default"); members are ids of this manifest or full references.
  std::map<std::string, std::vector<std::string>> sets;
};

struct PermissionRef {
  std::string ref;  // "app-commands", "core:default", "http:allow-fetch"
  std::optional<Scope> scope;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool local = true;
  std::vector<std::string> remote;  // URL patterns of remote pages
  std::vector<PermissionRef> permissions;
};

struct CommandEntry {
  bool local = false;
  std::string remote;  // URL pattern when not local
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::uint64_t> scope_id;
};

struct Table {
  std::vector<std::string> keys;  // in first-grant order
  std::map<std::string, std::vector<CommandEntry>> allowed;
  std::map<std::string, std::vector<CommandEntry>> denied;
  std::map<std::uint64_t, Scope> scopes;
  std::map<std::string, Scope> global_scopes;  // by service name ("opener")
};

// The scheme of the shell's own local pages in its two URL forms.
inline constexpr char kShellScheme[] = "app";

std::vector<std::string> http_allow_list(const config::Profile& profile);
std::vector<Manifest> manifests();
std::vector<Capability> capabilities(const config::Profile& profile);
// Resolves the capabilities (in identifier order) into the table; unknown references are
// skipped.
Table resolve(const std::vector<Manifest>& manifests, std::vector<Capability> capabilities);

// The key under which a service command is checked: "plugin:<service>|<command>", the "core:"
// prefix dropped; application commands by their bare name.
std::string command_key(const std::string& manifest_key, const std::string& command);

}  // namespace corvanta::shell::acl
