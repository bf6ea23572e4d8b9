/*
 * Builds the permission data and flattens it into a table that maps command keys to the pages and
 * windows allowed to call them. manifests() says which commands a permission id stands for, and
 * capabilities() says which ids are granted to which windows and URL patterns. resolve() joins the
 * two: it follows sets down to single permissions, then writes one entry per command and page
 * origin. URL scopes travel along the same path and end up either under a numeric id that entries
 * point to or in a scope shared by a whole service. References are matched by plain string, so an
 * id spelled differently in the two lists grants nothing and raises no error.
 */
#include "shell/acl_table.h"

#include <algorithm>
#include <functional>

namespace corvanta::shell::acl {

namespace {

// Key of the application's own manifest. References without a colon are looked up here, and its
// commands keep their bare names in command_key.
constexpr char kAppManifest[] = "__app-acl__";

// Permission ids use hyphens where service commands use underscores: "write_text" becomes
// "write-text", giving the id "allow-write-text".
std::string hyphenated(std::string s) {
  std::replace(s.begin(), s.end(), '_', '-');
  return s;
}

// A service manifest with one allow and one deny permission per command and a default set.
Manifest service(std::string key, const std::vector<std::string>& commands,
                 const std::vector<std::string>& default_commands) {
  // The ids are hyphenated while the stored command keeps its underscores, since that spelling
  // goes into the command key. A default command should also be in the full command list:
  // otherwise its set member matches no permission and resolve skips it silently. With no default
  // commands the set still exists but is empty, so a reference to it grants nothing.
  Manifest m;
  m.key = std::move(key);
  for (const auto& c : commands) {
    m.permissions.push_back({"allow-" + hyphenated(c), {c}, std::nullopt});
    m.permissions.push_back({"deny-" + hyphenated(c), {}, std::nullopt});
  }
  std::vector<std::string> members;
  for (const auto& c : default_commands) members.push_back("allow-" + hyphenated(c));
  m.sets["default"] = std::move(members);
  return m;
}

// Gives each pattern its own allow entry, an object with a single "url" member, and leaves the
// deny list empty.
Scope url_scope(const std::vector<std::string>& patterns) {
  Scope s;
  for (const auto& p : patterns) s.allow.push_back(Json{{"url", p}});
  return s;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
// "core:window" becomes "window", while "http" and the bare "core" come back unchanged.
std::string service_name(const std::string& manifest_key) {
  return manifest_key.rfind("core:", 0) == 0 ? manifest_key.substr(5) : manifest_key;
}

}  // namespace

// Examples: "core:window" with "set_focus" gives "plugin:window|set_focus", and the application's
// "greet" stays "greet". Both tables in resolve are keyed by this string, so a lookup has to build
// its key the same way.
std::string command_key(const std::string& manifest_key, const std::string& command) {
  if (manifest_key == kAppManifest) return command;
  return "plugin:" + service_name(manifest_key) + "|" + command;
}

std::vector<std::string> http_allow_list(const config::Profile& profile) {
  std::vector<std::string> list = {"http://localhost:3000/*", "http://localhost:3005/*", "http://localhost:1420/*",
                                   "http://localhost:5173/*"};
  for (const auto* origin : {&profile.app_http_origin, &profile.api_http_origin, &profile.realtime_http_origin})
    if (!origin->empty()) list.push_back(*origin + "/*");
  return list;
}

// The manifests are only a catalogue: listing a command here grants nothing until a capability
// refers to its permission or to a set holding it. Keys must be unique, since resolve takes the
// first manifest that matches.
std::vector<Manifest> manifests() {
  std::vector<Manifest> all;

  // Written out by hand instead of through service(), because here one permission covers a group
  // of commands and there is no default set. The command strings are used as keys exactly as
  // spelled.
  Manifest app;
  app.key = kAppManifest;
  app.permissions = {
      {"app-commands",
       {"get_app_info", "get_deep_link", "store_secure_token", "get_secure_token", "delete_secure_token",
        "show_notification", "pick_file", "save_blob", "download_file", "greet"},
       std::nullopt},
      {"native-media",
       {"list-cameras", "list-microphones", "start-camera", "stop-camera", "get-camera-frame", "start-microphone",
        "stop-microphone", "get-microphone-chunk"},
       std::nullopt},
      {"screen-share", {"start-screen-share", "stop-screen-share"}, std::nullopt},
  };
  all.push_back(std::move(app));

  all.push_back(
      service("clipboard-manager", {"write_text", "read_text", "write_html", "clear", "read_image", "write_image"}, {}));
  // Holds no permissions of its own. Its default set consists of full references, so granting
  // "core:default" makes resolve move on to the default set of each service named here.
  Manifest core;
  core.key = "core";
  core.sets["default"] = {"core:path:default",      "core:event:default", "core:window:default",
                          "core:webview:default",   "core:app:default",   "core:image:default",
                          "core:resources:default", "core:menu:default",  "core:tray:default"};
  all.push_back(std::move(core));

  const std::vector<std::string> app_granted = {"version",           "name",           "identifier",
                                                "bundle_type",       "shell_version",  "supports_multiple_windows",
                                                "register_listener", "remove_listener"};
  // The full list starts as a copy of the granted one, which keeps the default set a subset of the
  // known commands. The names appended next get permissions too, but a capability must ask for
  // them by id.
  auto app_all = app_granted;
  for (const char* c : {"app_show", "app_hide", "set_app_theme", "default_window_icon"}) app_all.push_back(c);
  all.push_back(service("core:app", app_all, app_granted));

  const std::vector<std::string> event = {"emit", "emit_to", "listen", "unlisten"};
  all.push_back(service("core:event", event, event));
  const std::vector<std::string> image = {"new", "from_bytes", "from_path", "rgba", "size"};
  all.push_back(service("core:image", image, image));
  const std::vector<std::string> menu = {"append",
                                         "create_default",
                                         "get",
                                         "insert",
                                         "is_checked",
                                         "is_enabled",
                                         "items",
                                         "new",
                                         "popup",
                                         "prepend",
                                         "remove",
                                         "remove_at",
                                         "set_accelerator",
                                         "set_as_app_menu",
                                         "set_as_help_menu_for_nsapp",
                                         "set_as_window_menu",
                                         "set_as_windows_menu_for_nsapp",
                                         "set_checked",
                                         "set_enabled",
                                         "set_icon",
                                         "set_text",
                                         "text"};
  all.push_back(service("core:menu", menu, menu));
  const std::vector<std::string> path = {"basename", "dirname",   "extname", "is_absolute",
                                         "join",     "normalize", "resolve", "resolve_directory"};
  all.push_back(service("core:path", path, path));
  all.push_back(service("core:resources", {"close"}, {"close"}));
  const std::vector<std::string> tray = {"get_by_id",
                                         "new",
                                         "remove_by_id",
                                         "set_icon",
                                         "set_icon_as_template",
                                         "set_icon_with_as_template",
                                         "set_menu",
                                         "set_show_menu_on_left_click",
                                         "set_temp_dir_path",
                                         "set_title",
                                         "set_tooltip",
                                         "set_visible"};
  all.push_back(service("core:tray", tray, tray));
  // Queries and the devtools toggle are in the default set; creating, moving, closing and clearing
  // web views need an explicit reference.
  const std::vector<std::string> webview_granted = {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                                                    "webview_size"};
  auto webview_all = webview_granted;
  for (const char* c : {"create_webview", "set_webview_size", "set_webview_position", "set_webview_focus",
                        "set_webview_zoom", "webview_close", "webview_hide", "webview_show", "clear_all_browsing_data"})
    webview_all.push_back(c);
  all.push_back(service("core:webview", webview_all, webview_granted));

  // The window default set grants queries only, plus the internal maximise toggle.
  const std::vector<std::string> window_default = {
      "activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"};
  // The commands added below change the window and stay out of the default set. That is why the
  // main capability lists "core:window:allow-set-focus" and "core:window:allow-set-fullscreen"
  // separately.
  auto window_all = window_default;
  for (const char* c :
       {"set_focus",       "set_fullscreen", "minimize",      "maximize",     "unmaximize",   "unminimize",
        "toggle_maximize", "close",          "destroy",       "hide",         "show",         "set_size",
        "set_position",    "set_title",      "set_resizable", "set_min_size", "set_max_size", "set_always_on_top",
        "set_decorations", "start_dragging", "center",        "set_icon"})
    window_all.push_back(c);
  all.push_back(service("core:window", window_all, window_default));

  all.push_back(service("deep-link", {"get_current", "register", "unregister", "is_registered"}, {"get_current"}));
  // "ask" and "confirm" have permissions but are not part of the default set.
  all.push_back(service("dialog", {"message", "save", "open", "ask", "confirm"}, {"message", "save", "open"}));
  const std::vector<std::string> http = {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"};
  all.push_back(service("http", http, http));
  const std::vector<std::string> notification = {"batch",
                                                 "cancel",
                                                 "check_permissions",
                                                 "create_channel",
                                                 "delete_channel",
                                                 "get_active",
                                                 "get_pending",
                                                 "is_permission_granted",
                                                 "list_channels",
                                                 "notify",
                                                 "permission_state",
                                                 "register_action_types",
                                                 "register_listener",
                                                 "remove_active",
                                                 "request_permission",
                                                 "show"};
  all.push_back(service("notification", notification, notification));

  Manifest opener = service("opener", {"open_url", "open_path", "reveal_item_in_dir"}, {"open_url", "reveal_item_in_dir"});
  // A permission without commands carries only a scope, which resolve adds to the service-wide
  // scope instead of tying it to one command.
  opener.permissions.push_back({"allow-default-urls", {}, url_scope({"mailto:*", "tel:*", "http://*", "https://*"})});
  // Membership in the default set is what brings the URL patterns in: a capability naming
  // "opener:default" gets them without mentioning them.
  opener.sets["default"].push_back("allow-default-urls");
  all.push_back(std::move(opener));

  all.push_back(service("process", {"exit", "restart"}, {"exit", "restart"}));
  // "execute" is outside the default set, so a capability has to name "sql:allow-execute" to run
  // it.
  all.push_back(service("sql", {"load", "execute", "select", "close"}, {"close", "load", "select"}));
  const std::vector<std::string> updater = {"check", "download", "install", "download_and_install"};
  all.push_back(service("updater", updater, updater));
  return all;
}

std::vector<Capability> capabilities(const config::Profile& profile) {
  const std::string scheme = kShellScheme;
  std::vector<std::string> remote = {"http://localhost:*/*", "ws://localhost:*/*", scheme + "://localhost/*",
                                     "http://" + scheme + ".localhost/*"};
  // Copied before the service domain is added, so pages from that domain get the main capability
  // but not the process and updater commands. Moving this line below the condition would extend
  // those commands to them.
  std::vector<std::string> update_remote = remote;
  if (!profile.service_domain.empty()) {
    remote.push_back("https://*." + profile.service_domain + "/*");
    remote.push_back("wss://*." + profile.service_domain + "/*");
  }

  Capability main;
  main.identifier = "default";
  main.windows = {"main"};
  main.local = true;
  main.remote = remote;
  for (const char* r : {"app-commands",
                        "native-media",
                        "screen-share",
                        "core:default",
                        "core:window:allow-set-focus",
                        "core:window:allow-set-fullscreen",
                        "core:window:allow-is-fullscreen",
                        "clipboard-manager:allow-write-text",
                        "dialog:default",
                        "dialog:allow-message",
                        "dialog:allow-message",
                        "notification:default",
                        "sql:default",
                        "sql:allow-execute",
                        "sql:allow-load",
                        "sql:allow-select",
                        "http:allow-fetch",
                        "http:allow-fetch-cancel",
                        "http:allow-fetch-send",
                        "http:allow-fetch-read-body"})
    main.permissions.push_back({r, std::nullopt});
  // A scope on a set reference is handed down to its members. The five fetch permissions in the
  // http default set therefore each receive this list, stored as five scopes with ids of their
  // own.
  main.permissions.push_back({"http:default", url_scope(http_allow_list(profile))});
  main.permissions.push_back({"opener:default", std::nullopt});
  // This scope belongs to the open_url command alone, whereas the patterns that come with
  // "opener:default" apply to the service as a whole.
  main.permissions.push_back(
      {"opener:allow-open-url", url_scope({"https://*/*", "http://*/*", "https://*:*/*", "http://*:*/*"})});

  Capability update;
  update.identifier = "desktop";
  update.windows = {"main"};
  update.local = true;
  update.remote = update_remote;
  update.permissions = {{"process:default", std::nullopt}, {"updater:default", std::nullopt}};
  return {main, update};
}

// Takes the capabilities by value so they can be sorted in place. Sorting makes scope ids and key
// order independent of the caller's order, provided identifiers are unique: "default" is handled
// before "desktop".
Table resolve(const std::vector<Manifest>& manifests, std::vector<Capability> caps) {
  std::sort(caps.begin(), caps.end(), [](const Capability& a, const Capability& b) { return a.identifier < b.identifier; });
  Table table;
  std::uint64_t next_id = 1;
  // The returned pointer refers into the caller's vector, which stays unchanged during the
  // resolution.
  auto find_manifest = [&](const std::string& key) -> const Manifest* {
    for (const auto& m : manifests)
      if (m.key == key) return &m;
    return nullptr;
  };

  for (const auto& cap : caps) {
    // Declared before it is assigned because the lambda calls itself through this variable, which
    // it captures by reference.
    std::function<void(const std::string&, const std::string&, const std::optional<Scope>&)> expand;
    // Handles one reference, whether a set or a permission. Sets may nest across manifests but
    // must not lead back to themselves, as nothing here would end the recursion.
    expand = [&](const std::string& manifest_key, const std::string& id, const std::optional<Scope>& ref_scope) {
      const Manifest* m = find_manifest(manifest_key);
      if (!m) return;
      // Sets are looked up first, so a set hides a permission with the same id in that manifest.
      if (auto set = m->sets.find(id); set != m->sets.end()) {
        for (const auto& member : set->second) {
          // Splitting at the last colon keeps the "core:" part in the manifest key:
          // "core:path:default" gives "core:path" and "default". A member without a colon belongs
          // to the current manifest.
          auto colon = member.rfind(':');
          if (colon == std::string::npos) expand(manifest_key, member, ref_scope);
          else expand(member.substr(0, colon), member.substr(colon + 1), ref_scope);
        }
        return;
      }
      auto perm = std::find_if(m->permissions.begin(), m->permissions.end(),
                               [&](const Permission& p) { return p.id == id; });
      if (perm == m->permissions.end()) return;
      // A scope on the reference replaces the permission's own scope; the two are not merged.
      const std::optional<Scope>& scope = ref_scope ? ref_scope : perm->scope;
      if (perm->commands.empty()) {
        if (scope) {
          // Scopes from several references accumulate here, under the name without its "core:"
          // prefix.
          auto& global = table.global_scopes[service_name(manifest_key)];
          global.allow.insert(global.allow.end(), scope->allow.begin(), scope->allow.end());
          global.deny.insert(global.deny.end(), scope->deny.begin(), scope->deny.end());
        }
        return;
      }
      std::optional<std::uint64_t> scope_id;
      if (scope) {
        // Ids start at 1 and are taken once per scoped permission reached, not per command. With
        // the capabilities above, the http default set uses 1 to 5 and the scoped open_url gets 6.
        scope_id = next_id++;
        table.scopes[*scope_id] = *scope;
      }
      // The id's prefix alone decides which table the commands go into, so a denying permission
      // must be named "deny-...".
      const bool deny = id.rfind("deny-", 0) == 0;
      for (const auto& command : perm->commands) {
        std::string key = command_key(manifest_key, command);
        auto& entries = deny ? table.denied[key] : table.allowed[key];
        // Has to run before entries are added: an empty list marks the first grant of this key.
        // The sql "load" command is granted by both "sql:default" and "sql:allow-load", yet its
        // key is listed once while its entries add up.
        if (!deny && entries.empty()) table.keys.push_back(key);
        // One entry for local pages, then one per remote pattern, all sharing the scope id. With a
        // service domain set, the main capability has six patterns, so one grant adds seven
        // entries; without it, five.
        if (cap.local) entries.push_back({true, {}, cap.windows, {}, scope_id});
        for (const auto& pattern : cap.remote) entries.push_back({false, pattern, cap.windows, {}, scope_id});
      }
    };
    for (const auto& ref : cap.permissions) {
      // "app-commands" names an application permission; "svc:id" and "core:svc:id" a service's.
      auto colon = ref.ref.rfind(':');
      if (colon == std::string::npos) expand(kAppManifest, ref.ref, ref.scope);
      else expand(ref.ref.substr(0, colon), ref.ref.substr(colon + 1), ref.scope);
    }
  }
  return table;
}

}  // namespace corvanta::shell::acl
