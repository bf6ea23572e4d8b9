/*
 * Assembles the application context in memory from compiled-in constants and the deployment
 * profile. build_app_context fills the configuration first, calling build_csp for the policy and
 * service_settings for the plugin block, then adds the assets, icon, package data and authority.
 * The profile is only read, and the finished context is returned by value.
 */
#include "lib/context.h"

#include "config/identity.h"
#include "lib/csp.h"
#include "lib/icon.h"
#include "shell/authority.h"

namespace corvanta::lib {

nlohmann::ordered_json service_settings(const config::Profile& profile) {
  nlohmann::ordered_json s = nlohmann::ordered_json::object();
  // The braces make a JSON array with one element, not a plain string. ordered_json keeps
  // insertion order, so the order of these statements is the order of the keys.
  s["deep-link"]["desktop"]["schemes"] = {std::string(config::kDeepLinkScheme)};
  s["sql"]["preload"] = {std::string(config::kDatabaseUrl)};
  s["updater"]["endpoints"] = {profile.updater_endpoint};
  s["updater"]["pubkey"] = profile.updater_pubkey;
  s["updater"]["windows"]["installMode"] = "passive";
  return s;
}

shell::Context build_app_context(std::shared_ptr<shell::AssetProvider> assets, const config::Profile& profile) {
  shell::Context ctx;
  shell::Config& c = ctx.config;
  c.product_name = config::kProductName;
  c.version = config::kVersion;
  c.identifier = config::kIdentifier;
  c.csp = build_csp(profile);
  c.capabilities.assign(config::kCapabilities.begin(), config::kCapabilities.end());
  c.dev_url = config::kDevUrl;
  c.frontend_dist = config::kFrontendDist;
  c.bundle_icons.assign(config::kBundleIcons.begin(), config::kBundleIcons.end());
  c.plugins = service_settings(profile);

  ctx.assets = std::move(assets);
  // Linux has no system icon metric; 32 is the size the desktop's window lists expect.
  ctx.default_icon = load_default_icon(32);

  shell::PackageInfo& p = ctx.package;
  p.name = config::kProductName;
  p.version = config::kVersion;
  p.major = config::kVersionMajor;
  p.minor = config::kVersionMinor;
  p.patch = config::kVersionPatch;
  p.authors = config::kAuthors;
  p.description = config::kDescription;
  p.crate_name = config::kPackageName;

  ctx.authority = shell::build_authority(profile);
  return ctx;
}

}  // namespace corvanta::lib
