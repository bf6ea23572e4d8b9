// Placeholder until the desktop commands are built; delete this file then.
#include "desktop/desktop.h"

namespace corvanta::desktop {

// Both answers are fixed text and the app is ignored. Each inner brace pair starts with a string,
// so the JSON library builds an object, not an array.
nlohmann::json get_app_info(shell::App&) { return {{"name", "Corvanta"}, {"version", "1.3.9"}}; }
// Forwards to the app, unlike its neighbours here.
Result<std::vector<std::string>> get_deep_link(shell::App& app) { return app.deep_links(); }
Status store_secure_token(const std::string&, const std::string&, const std::string&) { return err("not built"); }
Result<std::optional<std::string>> get_secure_token(const std::string&, const std::string&) { return err("not built"); }
Status delete_secure_token(const std::string&, const std::string&) { return err("not built"); }
Status show_notification(shell::App&, const std::string&, const std::string&) { return err("not built"); }
// The return type has no room for an error, so the answer is the empty one.
std::optional<std::string> pick_file(shell::App&) { return std::nullopt; }
Result<std::optional<std::string>> save_blob(shell::App&, const shell::Invoke&) { return err("not built"); }
Result<std::optional<std::string>> download_file(shell::App&, const std::string&, const std::string&) { return err("not built"); }

}  // namespace corvanta::desktop
