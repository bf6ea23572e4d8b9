#pragma once
// The compiled-in application context, assembled in one pass on the start-up thread.
#include <memory>

#include "config/profile.h"
#include "shell/assets.h"
#include "shell/context.h"

namespace corvanta::lib {

// The service settings: "deep-link", "sql", "updater", in this order.
nlohmann::ordered_json service_settings(const config::Profile& profile);

// Takes the asset provider prepared by start-up; everything else is compiled in. `profile` is
// the deployment's (config::profile() in the program).
shell::Context build_app_context(std::shared_ptr<shell::AssetProvider> assets, const config::Profile& profile);

}  // namespace corvanta::lib
