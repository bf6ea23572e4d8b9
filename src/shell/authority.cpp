#include "shell/authority.h"

#include <algorithm>

#include "shell/acl_table.h"
#include "shell/url_pattern.h"

namespace corvanta::shell {

namespace {

// Loopback patterns of the grants ("http://localhost:*/*" and the shell's local-page forms)
// stand for the program's own pages only: any other local server could otherwise load a page
// into the window and call every command.
bool loopback_pattern(const std::string& pattern) {
  auto parts = parse_pattern_parts(pattern);
  if (!parts || !parts->hierarchical) return false;
  const std::string& h = parts->host;
  return h == "localhost" || (h.size() > 10 && h.ends_with(".localhost")) || h == "127.0.0.1" || h == "[::1]";
}

class TableAuthority : public Authority {
 public:
  explicit TableAuthority(acl::Table table) : table_(std::move(table)) {}

  Result<CommandScope> check(const AccessRequest& request) const override {
    const std::string page_origin = url_origin(request.page_url);
    const std::string app_origin = url_origin(request.app_origin);
    const bool own_page = !app_origin.empty() && page_origin == app_origin;
    auto matches = [&](const acl::CommandEntry& e) {
      bool window = std::any_of(e.windows.begin(), e.windows.end(),
                                [&](const std::string& w) { return wildcard_match(w, request.window_label); });
      if (!window) return false;
      if (!e.webviews.empty() &&
          !std::any_of(e.webviews.begin(), e.webviews.end(),
                       [&](const std::string& w) { return wildcard_match(w, request.webview_label); }))
        return false;
      if (e.local) return own_page;
      if (!url_matches(e.remote, request.page_url)) return false;
      return !loopback_pattern(e.remote) || own_page;
    };
    const std::string refused = "Command " + request.command + " not allowed by ACL";

    if (auto d = table_.denied.find(request.command); d != table_.denied.end())
      if (std::any_of(d->second.begin(), d->second.end(), matches)) return err(refused);

    auto it = table_.allowed.find(request.command);
    if (it == table_.allowed.end()) return err(refused);
    bool allowed = false;
    std::vector<std::uint64_t> ids;
    for (const auto& e : it->second) {
      if (!matches(e)) continue;
      allowed = true;
      if (e.scope_id && std::find(ids.begin(), ids.end(), *e.scope_id) == ids.end()) ids.push_back(*e.scope_id);
    }
    if (!allowed) return err(refused);

    CommandScope scope;
    auto add = [&](const acl::Scope& s) {
      scope.allow.insert(scope.allow.end(), s.allow.begin(), s.allow.end());
      scope.deny.insert(scope.deny.end(), s.deny.begin(), s.deny.end());
    };
    for (auto id : ids)
      if (auto s = table_.scopes.find(id); s != table_.scopes.end()) add(s->second);
    if (request.command.rfind("plugin:", 0) == 0) {
      auto bar = request.command.find('|');
      std::string service = request.command.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
      if (auto g = table_.global_scopes.find(service); g != table_.global_scopes.end()) add(g->second);
    }
    return scope;
  }

 private:
  acl::Table table_;
};

}  // namespace

std::shared_ptr<Authority> build_authority(const config::Profile& profile) {
  return std::make_shared<TableAuthority>(acl::resolve(acl::manifests(), acl::capabilities(profile)));
}

}  // namespace corvanta::shell
