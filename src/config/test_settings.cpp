/*
 * Reads the test overrides from the command line and environment, and applies them to a profile.
 * The command-line switch is the gate: without it the settings stay at their defaults and the
 * credential name is unchanged. Both the switch and the settings are read once and cached, so
 * later environment changes have no effect on them. The resulting profile can also be written out
 * as a script for the page.
 */
#include "config/test_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace corvanta::config {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "http://host:port/path" → {"http", "host:port", "/path"}.
struct Url {
  std::string scheme, authority, rest;
};

std::optional<Url> split(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos) return std::nullopt;
  // The authority ends at the first slash, question mark or hash, so a URL without a path gets an
  // empty rest.
  auto end = url.find_first_of("/?#", colon + 3);
  if (end == std::string::npos) end = url.size();
  return Url{url.substr(0, colon), url.substr(colon + 3, end - colon - 3), url.substr(end)};
}

// Keeps `value`'s kind (http/https → the test's scheme, ws/wss → its socket form) and path.
void retarget(std::string& value, const Url& test) {
  // Text without "://", such as an empty origin, is left as it is.
  auto u = split(value);
  if (!u) return;
  const bool socket = u->scheme == "ws" || u->scheme == "wss";
  const bool secure = test.scheme == "https";
  const std::string scheme = socket ? (secure ? "wss" : "ws") : test.scheme;
  value = scheme + "://" + test.authority + u->rest;
}

}  // namespace

bool test_mode() {
  static const bool on = [] {
    // Linux lists the arguments here separated by NUL bytes, so the switch is found without access
    // to argv. If the file can't be read, the text is empty and test mode is off.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      // The whole argument must match; "--test-mode=1" does not count.
      if (all.compare(start, end - start, "--test-mode") == 0) return true;
      start = end + 1;
    }
    return false;
  }();
  return on;
}

std::string test_home_key() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME wins whenever it is set, even to an empty string; HOME is used only when it is
  // unset.
  std::string key = data ? data : (std::getenv("HOME") ? std::getenv("HOME") : "");
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  // The unsigned type keeps bytes above 0x7F from being sign-extended into the hash.
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  std::snprintf(buf, sizeof buf, "-%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string credential_service(const std::string& service) { return test_mode() ? service + test_home_key() : service; }

const TestSettings& test_settings() {
  static const TestSettings t = [] {
    TestSettings s;
    if (!test_mode()) return s;
    s.service_origin = env("CORVANTA_TEST_SERVICE_ORIGIN");
    s.updater_pubkey = env("CORVANTA_TEST_UPDATER_PUBKEY");
    s.system_media = env("CORVANTA_TEST_MEDIA") == "system";
    s.no_camera = env("CORVANTA_TEST_CAMERA") == "none";
    std::string splash = env("CORVANTA_TEST_SPLASH_MS");
    char* end = nullptr;
    long ms = splash.empty() ? -1 : std::strtol(splash.c_str(), &end, 10);
    // The whole text must be a number from 0 to 60000: "250" is taken, while "250ms" stops at the
    // "m" and leaves the splash unset.
    if (!splash.empty() && end && *end == '\0' && ms >= 0 && ms <= 60000) s.splash_ms = static_cast<int>(ms);
    return s;
  }();
  return t;
}

// Works on its own copy of the profile. An origin that is empty or not http(s) leaves the
// addresses alone, and the key is replaced independently of that. The service domain and STUN
// server are not changed.
Profile with_test_settings(Profile p, const TestSettings& t) {
  auto test = split(t.service_origin);
  if (test && (test->scheme == "http" || test->scheme == "https") && !test->authority.empty()) {
    for (std::string* v : {&p.app_http_origin, &p.app_ws_origin, &p.api_http_origin, &p.realtime_ws_origin,
                           &p.realtime_http_origin, &p.media_ws_origin, &p.speech_ws_origin, &p.storage_http_origin,
                           &p.web_app_origin, &p.careers_origin, &p.public_web_origin, &p.updater_endpoint})
      retarget(*v, *test);
  }
  if (!t.updater_pubkey.empty()) p.updater_pubkey = t.updater_pubkey;
  return p;
}

std::string test_settings_page_script(const Profile& p, const TestSettings& t) {
  nlohmann::json settings = {
      {"profile",
       {{"appHttpOrigin", p.app_http_origin},
        {"appWsOrigin", p.app_ws_origin},
        {"apiHttpOrigin", p.api_http_origin},
        {"realtimeWsOrigin", p.realtime_ws_origin},
        {"realtimeHttpOrigin", p.realtime_http_origin},
        {"mediaWsOrigin", p.media_ws_origin},
        {"speechWsOrigin", p.speech_ws_origin},
        {"storageHttpOrigin", p.storage_http_origin},
        {"webAppOrigin", p.web_app_origin},
        {"careersOrigin", p.careers_origin},
        {"publicWebOrigin", p.public_web_origin}}},
      {"splashMs", t.splash_ms ? nlohmann::json(*t.splash_ms) : nlohmann::json(nullptr)},
  };
  // The dump escapes non-ASCII characters, so the script is plain ASCII. The property can't be
  // reassigned, but the freeze covers only the outer object, not the nested profile.
  return "Object.defineProperty(window, \"__CORVANTA_TEST_SETTINGS__\", { value: Object.freeze(" +
         settings.dump(-1, ' ', true) + ") });";
}

}  // namespace corvanta::config
