#pragma once
// Settings of the updater service. make_updater_service() takes them from the compiled-in
// profile; tests build the service with their own.
#include <string>
#include <vector>

#include "shell/service.h"

namespace corvanta::shell::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // asked in order for the feed
  std::string pubkey;                  // Base64 of a minisign public-key file
  std::string current_version = CORVANTA_VERSION;
  std::string platform = "linux-x86_64";
  bool allow_insecure_transport = false;  // plain http feeds and packages (local development)
};

// The package named by the feed is the new executable itself (not an archive); after its
// signature checks out it replaces App::paths().executable.
ServicePtr make_updater_service_with(UpdaterSettings settings);

}  // namespace corvanta::shell::updater
