#pragma once
// Settings that only a run with --test-mode honours, so end-to-end tests can run many apps side by
// side, each against its own service double: the double's origin (it replaces every service origin
// of the compiled-in profile, and with them the page's policy, the HTTP allow list and the update
// feed), an update signing key for the double's test feed, and a shorter splash. A product run
// ignores them all.
#include <optional>
#include <string>

#include "config/profile.h"

namespace corvanta::config {

struct TestSettings {
  std::string service_origin;  // "http://localhost:41234"; empty keeps the profile's origins
  std::string updater_pubkey;  // Base64 of a minisign public-key file; empty keeps the profile's
  std::optional<int> splash_ms;
  bool system_media = false;  // CORVANTA_TEST_MEDIA=system: the page captures the real devices
  bool no_camera = false;     // CORVANTA_TEST_CAMERA=none: a machine without a camera, for the host and the page
};

// True when the process was started with --test-mode.
bool test_mode();

// A key of this run's private data folder ("-" and 16 hex digits of its FNV-1a hash), so test apps
// running side by side keep apart what the system shares (the instance socket, the keyring).
std::string test_home_key();

// The keyring's service name for tokens: in test mode suffixed with the home key; else unchanged.
std::string credential_service(const std::string& service);

// CORVANTA_TEST_SERVICE_ORIGIN, CORVANTA_TEST_UPDATER_PUBKEY and CORVANTA_TEST_SPLASH_MS, read only
// in test mode; all empty otherwise.
const TestSettings& test_settings();

// The profile with the test's origin in place of every service origin (ws origins get the ws form,
// the update endpoint keeps its path) and the test's key.
Profile with_test_settings(Profile p, const TestSettings& t);

// The page's part of the settings in test mode (the effective service origins and the splash), as
// a script defining window.__CORVANTA_TEST_SETTINGS__.
std::string test_settings_page_script(const Profile& effective, const TestSettings& t);

}  // namespace corvanta::config
