/*
 * Checks how test settings are laid over a service profile and what is derived from the result. A
 * fixed local profile goes through with_test_settings, and the outcome is inspected directly, in
 * the content security policy, in the HTTP allow list and in the script given to the page.
 * Unusable settings must leave the profile as it was, and without test mode the environment must
 * have no effect.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "config/test_settings.h"
#include "lib/csp.h"
#include "shell/acl_table.h"

namespace corvanta::config {
namespace {

// The origins all use port 3000, so one search for ":3000" finds any that was not replaced.
Profile local() {
  return parse_profile({{"appHttpOrigin", "http://localhost:3000"},
                        {"appWsOrigin", "ws://localhost:3000"},
                        {"apiHttpOrigin", "http://127.0.0.1:3000"},
                        {"realtimeWsOrigin", "ws://localhost:3000"},
                        {"realtimeHttpOrigin", "http://localhost:3000"},
                        {"mediaWsOrigin", "ws://localhost:3000"},
                        {"speechWsOrigin", "ws://localhost:3000"},
                        {"storageHttpOrigin", "http://localhost:3000"},
                        {"publicWebOrigin", "http://localhost:3000"},
                        {"updaterEndpoint", "http://localhost:3000/downloads/update.json"},
                        {"updaterPubkey", ""}});
}

TEST(TestSettings, TheTestOriginReplacesEveryServiceOriginAndReachesPolicyAndAllowList) {
  Profile p = with_test_settings(local(), {"http://localhost:41234", "KEY", std::nullopt});
  EXPECT_EQ(p.app_http_origin, "http://localhost:41234");
  EXPECT_EQ(p.api_http_origin, "http://localhost:41234");
  // The setting holds one http origin; websocket origins keep its host and port but take the ws
  // scheme.
  EXPECT_EQ(p.realtime_ws_origin, "ws://localhost:41234");
  EXPECT_EQ(p.media_ws_origin, "ws://localhost:41234");
  EXPECT_EQ(p.speech_ws_origin, "ws://localhost:41234");
  // Only the origin part is replaced; the path of the endpoint stays.
  EXPECT_EQ(p.updater_endpoint, "http://localhost:41234/downloads/update.json");
  EXPECT_EQ(p.updater_pubkey, "KEY");
  std::string csp = lib::build_csp(p);
  EXPECT_NE(csp.find("ws://localhost:41234"), std::string::npos) << csp;
  // The new origin being present is not enough, since an old one left beside it would still be
  // allowed.
  EXPECT_EQ(csp.find(":3000"), std::string::npos) << csp;
  auto allow = shell::acl::http_allow_list(p);
  EXPECT_NE(std::find(allow.begin(), allow.end(), "http://localhost:41234/*"), allow.end());
}

TEST(TestSettings, EmptyOrUnusableSettingsKeepTheProfile) {
  // In turn: nothing set, no scheme, a scheme other than http, and a scheme without a host.
  for (const char* origin : {"", "localhost:41234", "ftp://localhost:1", "http://"}) {
    Profile p = with_test_settings(local(), {origin, "", std::nullopt});
    EXPECT_EQ(p.app_http_origin, "http://localhost:3000") << origin;
    EXPECT_EQ(p.updater_pubkey, "") << origin;
  }
}

TEST(TestSettings, OutsideTestModeNothingIsRead) {
  // The unit test binary runs without --test-mode, whatever the environment says.
  ::setenv("CORVANTA_TEST_SERVICE_ORIGIN", "http://localhost:1", 1);
  // The variable set above holds a usable origin, so the empty result below comes from the mode
  // check and not from a rejected value.
  EXPECT_FALSE(test_mode());
  EXPECT_EQ(test_settings().service_origin, "");
  EXPECT_FALSE(test_settings().splash_ms.has_value());
}

TEST(TestSettings, PageScriptCarriesTheEffectiveOriginsAndSplash) {
  Profile p = with_test_settings(local(), {"http://localhost:5", "", 250});
  std::string s = test_settings_page_script(p, {"http://localhost:5", "", 250});
  EXPECT_NE(s.find("__CORVANTA_TEST_SETTINGS__"), std::string::npos);
  // The match has no space after the colon, so it depends on the script embedding compact JSON.
  EXPECT_NE(s.find("\"realtimeWsOrigin\":\"ws://localhost:5\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"splashMs\":250"), std::string::npos) << s;
}

}  // namespace
}  // namespace corvanta::config
