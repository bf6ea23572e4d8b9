/*
 * Turns the embedded JSON profile into a typed structure and hands out one shared instance. Test
 * settings are applied on top of the parsed values before the instance is stored.
 */
#include "config/profile.h"

#include "config/test_settings.h"
#include "profile_data.h"  // generated: kProfileJson

namespace corvanta::config {

// A missing key gives an empty string or false, while a key holding the wrong type makes the JSON
// library throw.
Profile parse_profile(const nlohmann::json& d) {
  auto s = [&](const char* k) { return d.value(k, std::string()); };
  Profile p;
  p.name = s("name");
  p.app_http_origin = s("appHttpOrigin");
  p.app_ws_origin = s("appWsOrigin");
  p.api_http_origin = s("apiHttpOrigin");
  p.realtime_ws_origin = s("realtimeWsOrigin");
  p.realtime_http_origin = s("realtimeHttpOrigin");
  p.media_ws_origin = s("mediaWsOrigin");
  p.speech_ws_origin = s("speechWsOrigin");
  p.storage_http_origin = s("storageHttpOrigin");
  p.web_app_origin = s("webAppOrigin");
  p.careers_origin = s("careersOrigin");
  p.public_web_origin = s("publicWebOrigin");
  p.service_domain = s("serviceDomain");
  p.stun_server = s("stunServer");
  p.updater_endpoint = s("updaterEndpoint");
  p.updater_pubkey = s("updaterPubkey");
  p.allow_insecure_transport = d.value("allowInsecureTransport", false);
  p.raw = d;
  return p;
}

// Built on the first call and fixed from then on. Test settings change the typed fields only, so
// raw still holds the compiled-in values.
const Profile& profile() {
  // A test run may point the app at its own service double; a product run keeps the compiled-in one.
  static const Profile p = with_test_settings(parse_profile(nlohmann::json::parse(kProfileJson)), test_settings());
  return p;
}

}  // namespace corvanta::config
