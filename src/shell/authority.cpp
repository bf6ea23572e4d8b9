#include "shell/authority.h"

#include <algorithm>
#include <map>
#include <optional>

#include "shell/acl_table.h"
#include "shell/url_pattern.h"

namespace corvanta::shell {

namespace {

// Loopback patterns of the grants ("http://localhost:*/*" and the shell's local-page forms)
// stand for the program's own pages only: any other local server could otherwise load a page
// into the window and call every command.
bool loopback_pattern(const std::optional<UrlParts>& parts) {
  if (!parts || !parts->hierarchical) return false;
  const std::string& h = parts->host;
  return h == "localhost" || (h.size() > 10 && h.ends_with(".localhost")) || h == "127.0.0.1" || h == "[::1]";
}

// An entry with its URL pattern split once: every command call is checked against the table.
struct Grant {
  const acl::CommandEntry* entry;
  std::optional<UrlParts> remote;
  bool loopback;
};
using Grants = std::map<std::string, std::vector<Grant>>;

// The calling page's address split, and whether it is the app's own page. Calls come from one
// page for long stretches, so the last answer is kept (per thread: a pure function of its inputs).
struct PageView {
  std::string page_url, app_origin;
  std::optional<UrlParts> page;
  bool own_page = false;
};
const PageView& page_view(const std::string& page_url, const std::string& app_origin) {
  thread_local PageView last;
  if (last.page_url == page_url && last.app_origin == app_origin) return last;
  last.page_url = page_url;
  last.app_origin = app_origin;
  last.page = parse_url_parts(page_url);
  const std::string page_origin = last.page && last.page->hierarchical ? parts_origin(*last.page) : std::string();
  const std::string own = url_origin(app_origin);
  last.own_page = !own.empty() && page_origin == own;
  return last;
}

Grants compile(const std::map<std::string, std::vector<acl::CommandEntry>>& entries) {
  Grants out;
  for (const auto& [command, list] : entries) {
    auto& grants = out[command];
    for (const auto& e : list) {
      auto remote = e.local ? std::nullopt : parse_pattern_parts(e.remote);
      grants.push_back(Grant{&e, remote, loopback_pattern(remote)});
    }
  }
  return out;
}

class TableAuthority : public Authority {
 public:
  explicit TableAuthority(acl::Table table)
      : table_(std::move(table)), allowed_(compile(table_.allowed)), denied_(compile(table_.denied)) {}
  // The grants point into this object's own table.
  TableAuthority(const TableAuthority&) = delete;
  TableAuthority& operator=(const TableAuthority&) = delete;

  Result<CommandScope> check(const AccessRequest& request) const override {
    const PageView& view = page_view(request.page_url, request.app_origin);
    const auto& page = view.page;
    const bool own_page = view.own_page;
    auto matches = [&](const Grant& g) {
      const acl::CommandEntry& e = *g.entry;
      bool window = std::any_of(e.windows.begin(), e.windows.end(),
                                [&](const std::string& w) { return wildcard_match(w, request.window_label); });
      if (!window) return false;
      if (!e.webviews.empty() && !std::any_of(e.webviews.begin(), e.webviews.end(), [&](const std::string& w) {
            return wildcard_match(w, request.webview_label);
          }))
        return false;
      if (e.local) return own_page;
      if (!g.remote || !page || !parts_match(*g.remote, *page)) return false;
      return !g.loopback || own_page;
    };
    auto refused = [&] { return "Command " + request.command + " not allowed by ACL"; };

    if (auto d = denied_.find(request.command); d != denied_.end())
      if (std::any_of(d->second.begin(), d->second.end(), matches)) return err(refused());

    auto it = allowed_.find(request.command);
    if (it == allowed_.end()) return err(refused());
    bool allowed = false;
    std::vector<std::uint64_t> ids;
    for (const auto& g : it->second) {
      if (!matches(g)) continue;
      allowed = true;
      const auto& id = g.entry->scope_id;
      if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    if (!allowed) return err(refused());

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
  Grants allowed_, denied_;  // point into table_, which never changes after construction
};

}  // namespace

std::shared_ptr<Authority> build_authority(const config::Profile& profile) {
  return std::make_shared<TableAuthority>(acl::resolve(acl::manifests(), acl::capabilities(profile)));
}

}  // namespace corvanta::shell
