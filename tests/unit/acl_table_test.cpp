/*
 * Checks how the access table is resolved from the manifests and a profile's capabilities, and how
 * an authority built from the same profile answers single requests. The first tests read the table
 * itself: its keys, the order of their entries and the numbering of scopes. The later ones send
 * requests through check() and compare the verdict, the error text and the scopes handed back.
 * Tables and authorities are built anew in each test, so no state is shared, and the expected URLs
 * and counts depend on the origins in test_profile().
 */
#include <gtest/gtest.h>

#include <map>

#include "config/profile.h"
#include "shell/acl_table.h"
#include "shell/authority.h"
#include "shell/url_pattern.h"

namespace corvanta::shell {
namespace {

// Sent as the app's origin with each request. The port is part of the match: a page on 17000 is
// the app's own, one on 17001 is not.
const char* kAppOrigin = "http://localhost:17000";

// The app, api and realtime origins reach the http scope list and serviceDomain becomes the https
// and wss subdomain patterns. The storage origin stays out of the http list, which a later test
// relies on.
config::Profile test_profile() {
  return config::parse_profile(nlohmann::json{{"name", "test"},
                                              {"appHttpOrigin", "https://app.corvanta.example"},
                                              {"apiHttpOrigin", "https://api.corvanta.example"},
                                              {"realtimeHttpOrigin", "https://rt.corvanta.example"},
                                              {"storageHttpOrigin", "https://files.corvanta.example"},
                                              {"serviceDomain", "corvanta.example"}});
}

acl::Table table() { return acl::resolve(acl::manifests(), acl::capabilities(test_profile())); }

// Plugin keys look like "plugin:http|fetch": the prefix is 7 characters and the bar is at 11, so
// substr(7, 4) gives "http". Keys without the prefix count as "application", which is not the same
// as the plugin called "app".
std::string service_of(const std::string& key) {
  if (key.rfind("plugin:", 0) != 0) return "application";
  return key.substr(7, key.find('|') - 7);
}

TEST(AclTable, GrantsTheExpectedCommandsPerService) {
  auto t = table();
  EXPECT_EQ(t.keys.size(), 151u);
  EXPECT_EQ(t.allowed.size(), 151u);
  EXPECT_TRUE(t.denied.empty());
  std::map<std::string, int> per_service;
  for (const auto& k : t.keys) per_service[service_of(k)]++;
  // These counts add up to the 151 keys above. Comparing whole maps also fails when a service
  // appears that is not listed here, so a new grant has to change both the total and its row.
  const std::map<std::string, int> expected = {{"application", 20}, {"app", 8},     {"clipboard-manager", 1},
                                               {"dialog", 3},       {"event", 4},   {"http", 5},
                                               {"image", 5},        {"menu", 22},   {"notification", 16},
                                               {"opener", 2},       {"path", 8},    {"process", 2},
                                               {"resources", 1},    {"sql", 4},     {"tray", 12},
                                               {"updater", 4},      {"webview", 4}, {"window", 30}};
  EXPECT_EQ(per_service, expected);
}

TEST(AclTable, EntriesComeLocalFirstThenOnePerRemotePattern) {
  auto t = table();
  // key -> number of entries: 7 per grant of the main grant, 5 per grant of the update grant.
  const std::map<std::string, std::size_t> cases = {
      {"greet", 7},
      {"get-microphone-chunk", 7},
      {"plugin:window|set_focus", 7},
      {"plugin:window|is_fullscreen", 14},
      {"plugin:dialog|message", 21},
      {"plugin:http|fetch", 14},
      {"plugin:http|fetch_cancel_body", 7},
      {"plugin:sql|load", 14},
      {"plugin:sql|execute", 7},
      {"plugin:opener|open_url", 14},
      {"plugin:process|exit", 5},
      {"plugin:updater|download_and_install", 5},
  };
  for (const auto& [key, n] : cases) EXPECT_EQ(t.allowed[key].size(), n) << key;
  for (const auto& [key, entries] : t.allowed) {
    // A main grant adds one local entry and six remote ones, so one, two or three such grants give
    // 7, 14 or 21 entries. A key held by both a main grant and the update grant would have 12 and
    // fail here.
    EXPECT_TRUE(entries.size() % 7 == 0 || entries.size() == 5) << key << " has " << entries.size();
    EXPECT_TRUE(entries.front().local) << key;
    EXPECT_EQ(entries.front().windows, std::vector<std::string>{"main"}) << key;
  }
  const auto& greet = t.allowed["greet"];
  std::vector<std::string> remote;
  // Entry 0 is the local one and is skipped. The other six are compared as a list, so a change in
  // the order of the patterns fails as well as a missing one.
  for (std::size_t i = 1; i < greet.size(); ++i) remote.push_back(greet[i].remote);
  EXPECT_EQ(remote, (std::vector<std::string>{"http://localhost:*/*", "ws://localhost:*/*", "app://localhost/*",
                                              "http://app.localhost/*", "https://*.corvanta.example/*",
                                              "wss://*.corvanta.example/*"}));
}

TEST(AclTable, ScopesAreNumberedInResolutionOrder) {
  auto t = table();
  // Four localhost ports come first, then the profile's app, api and realtime origins, in that
  // order.
  const std::vector<std::string> http_list = {"http://localhost:3000/*",        "http://localhost:3005/*",
                                              "http://localhost:1420/*",        "http://localhost:5173/*",
                                              "https://app.corvanta.example/*", "https://api.corvanta.example/*",
                                              "https://rt.corvanta.example/*"};
  // at() throws when an entry has no "url", so a scope of another shape fails the test instead of
  // being skipped.
  auto urls = [](const acl::Scope& s) {
    std::vector<std::string> v;
    for (const auto& j : s.allow) v.push_back(j.at("url"));
    return v;
  };
  ASSERT_EQ(t.scopes.size(), 6u);
  // The order matters: the command at index i must own scope i + 1, so fetch has scope 1 and
  // fetch_cancel_body scope 5.
  const std::vector<std::string> fetch_commands = {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body",
                                                   "fetch_cancel_body"};
  for (std::size_t i = 0; i < fetch_commands.size(); ++i) {
    const auto id = static_cast<std::uint64_t>(i + 1);
    EXPECT_EQ(urls(t.scopes[id]), http_list) << id;
    EXPECT_EQ(t.allowed["plugin:http|" + fetch_commands[i]].back().scope_id, id) << fetch_commands[i];
  }
  // fetch has 14 entries from two grants. The first entry carries no scope and the last one
  // carries scope 1, so both ends of the list have to be looked at.
  EXPECT_FALSE(t.allowed["plugin:http|fetch"].front().scope_id.has_value());
  // The opener's scope follows the five http ones and gets number 6.
  EXPECT_EQ(urls(t.scopes[6]), (std::vector<std::string>{"https://*/*", "http://*/*", "https://*:*/*", "http://*:*/*"}));
  EXPECT_EQ(t.allowed["plugin:opener|open_url"].back().scope_id, 6u);
  // Global scopes are kept by service name and take no number, which is why the opener's second
  // list is not among the six counted above.
  EXPECT_EQ(urls(t.global_scopes["opener"]), (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  for (const auto& [id, s] : t.scopes) EXPECT_TRUE(s.deny.empty()) << id;
}

// One request and its expected verdict. The name is only used in the failure message; the command
// is a full table key, and page is the URL of the page that asks.
struct AccessCase {
  const char* name;
  const char* command;
  const char* window;
  const char* page;
  bool allowed;
};

// Adds nothing to the base and only carries the parameter. The plain tests further down use the
// same suite name but do not clash, since the instantiated suite is reported as Table/AccessCheck.
class AccessCheck : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessCheck, Decides) {
  const auto& c = GetParam();
  auto authority = build_authority(test_profile());
  // The case's window name fills two fields of the request, so these cases never tell the two
  // apart.
  AccessRequest r{c.command, c.window, c.window, c.page, kAppOrigin};
  auto result = authority->check(r);
  EXPECT_EQ(result.ok(), c.allowed) << c.name;
  // The message repeats the command as it was sent and gives no reason, so an unknown name such as
  // "Greet" and a known command on a foreign page read alike.
  if (!result.ok()) EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
}

// Most rows change one thing about an allowed request. The localhost:17001 and app.localhost pages
// are refused although greet has remote patterns of those forms, so an entry in the table alone
// does not admit them. The domain patterns need a subdomain and https, which rules out the bare
// domain and plain http. In the userinfo row the real host is what follows the @, evil.org.
INSTANTIATE_TEST_SUITE_P(
    Table, AccessCheck,
    ::testing::Values(
        AccessCase{"the app's own page", "greet", "main", "http://localhost:17000/", true},
        AccessCase{"own page may update", "plugin:updater|download_and_install", "main", "http://localhost:17000/x", true},
        AccessCase{"own page may restart", "plugin:process|restart", "main", "http://localhost:17000/", true},
        AccessCase{"another localhost port", "greet", "main", "http://localhost:17001/", false},
        AccessCase{"loopback page of the shell's local forms", "greet", "main", "http://app.localhost/", false},
        AccessCase{"another window", "greet", "settings", "http://localhost:17000/", false},
        AccessCase{"service subdomain: main grant", "plugin:http|fetch", "main", "https://app.corvanta.example/a", true},
        AccessCase{"service subdomain: no exit", "plugin:process|exit", "main", "https://app.corvanta.example/", false},
        AccessCase{"service subdomain: no updater", "plugin:updater|check", "main", "https://app.corvanta.example/", false},
        AccessCase{"bare service domain", "greet", "main", "https://corvanta.example/", false},
        AccessCase{"plain http subdomain", "greet", "main", "http://app.corvanta.example/", false},
        AccessCase{"lookalike host", "greet", "main", "https://app.corvanta.example.evil.org/", false},
        AccessCase{"userinfo trick", "greet", "main", "https://app.corvanta.example@evil.org/", false},
        AccessCase{"other origin", "get_secure_token", "main", "https://evil.org/", false},
        AccessCase{"window changes are not granted", "plugin:window|minimize", "main", "http://localhost:17000/", false},
        AccessCase{"clipboard read is not granted", "plugin:clipboard-manager|read_text", "main", "http://localhost:17000/",
                   false},
        AccessCase{"deep-link service is not granted", "plugin:deep-link|get_current", "main", "http://localhost:17000/",
                   false},
        AccessCase{"names are case-sensitive", "Greet", "main", "http://localhost:17000/", false}));

TEST(AccessCheck, OwnPageReachesEveryKeyAndSubdomainAllButUpdateGrant) {
  auto authority = build_authority(test_profile());
  auto t = table();
  int own = 0, remote = 0;
  for (const auto& key : t.keys) {
    // ok() adds as 0 or 1, so the sums count the keys that were allowed.
    own += authority->check({key, "main", "main", "http://localhost:17000/", kAppOrigin}).ok();
    remote += authority->check({key, "main", "main", "https://app.corvanta.example/", kAppOrigin}).ok();
  }
  EXPECT_EQ(own, 151);
  // 151 less 6: the two process and four updater commands, which come with the update grant and
  // are closed to service subdomains.
  EXPECT_EQ(remote, 145);
}

TEST(AccessCheck, HandsTheMatchingScopesToTheService) {
  auto authority = build_authority(test_profile());
  auto check = [&](const char* key) {
    return authority->check({key, "main", "main", "http://localhost:17000/", kAppOrigin});
  };

  auto fetch = check("plugin:http|fetch");
  ASSERT_TRUE(fetch.ok());
  // The same seven URLs as the http scope list, so the entries without a scope add nothing.
  EXPECT_EQ(fetch->allow.size(), 7u);
  EXPECT_TRUE(fetch->deny.empty());
  EXPECT_TRUE(scope_allows(*fetch, "https://api.corvanta.example/v1/messages?x=1"));
  EXPECT_TRUE(scope_allows(*fetch, "http://localhost:3000/api"));
  EXPECT_FALSE(scope_allows(*fetch, "http://localhost:3001/api"));
  // The storage origin is a service subdomain, yet it is refused because the scope lists single
  // origins and not the whole domain.
  EXPECT_FALSE(scope_allows(*fetch, "https://files.corvanta.example/upload"));

  auto open = check("plugin:opener|open_url");
  ASSERT_TRUE(open.ok());
  // Four URLs from scope 6 and four from the global scope make 8. The mailto address below is
  // matched only by the global part.
  EXPECT_EQ(open->allow.size(), 8u);  // its own scope plus the opener's global scope
  EXPECT_TRUE(scope_allows(*open, "mailto:a@b.c"));
  EXPECT_TRUE(scope_allows(*open, "https://example.org:8443/x"));
  EXPECT_FALSE(scope_allows(*open, "file:///etc/passwd"));

  auto greet = check("greet");
  ASSERT_TRUE(greet.ok());
  // A command without scopes is still allowed; the empty list does not mean a refusal.
  EXPECT_TRUE(greet->allow.empty());
}

TEST(AccessCheck, LocalProfileListsItsOwnOrigins) {
  auto list = acl::http_allow_list(config::parse_profile(nlohmann::json{{"appHttpOrigin", "http://localhost:3000"},
                                                                        {"apiHttpOrigin", "http://127.0.0.1:3000"},
                                                                        {"realtimeHttpOrigin", "http://localhost:3000"}}));
  // Still four fixed ports plus three origins, although the app and realtime origins both repeat
  // localhost:3000: duplicates are kept. Index 4 is the app origin, so the api origin is at 5.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[5], "http://127.0.0.1:3000/*");
}

}  // namespace
}  // namespace corvanta::shell
