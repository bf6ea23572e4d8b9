#pragma once
// The compiled-in application context: built once at start-up on its own thread, then handed to
// the shell and never changed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvanta::shell {

class AssetProvider;  // shell/assets.h
class Authority;      // shell/authority.h

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string csp;
  std::vector<std::string> capabilities;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  nlohmann::ordered_json plugins;  // "deep-link", "sql", "updater", in this order
};

struct PackageInfo {
  std::string name;
  std::string version;
  int major = 0, minor = 0, patch = 0;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct Context {
  Config config;
  std::optional<Icon> default_icon;
  PackageInfo package;
  std::shared_ptr<AssetProvider> assets;
  std::shared_ptr<Authority> authority;
};

}  // namespace corvanta::shell
