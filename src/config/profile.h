#pragma once
// The deployment profile compiled into the executable (config/profiles/<name>.json): the service's
// origins and the update key. `local` points everything at the service double on loopback.
#include <string>

#include <nlohmann/json.hpp>

namespace corvanta::config {

struct Profile {
  std::string name;
  std::string app_http_origin;       // REST API and share links ("https://app.host")
  std::string app_ws_origin;         // collaboration sockets
  std::string api_http_origin;       // the service's separate API host (HTTP bridge only)
  std::string realtime_ws_origin;    // Socket.IO
  std::string realtime_http_origin;  // Socket.IO over https (HTTP bridge allow list)
  std::string media_ws_origin;       // call signalling
  std::string speech_ws_origin;      // live transcription (speech-to-text socket)
  std::string storage_http_origin;   // presigned uploads
  std::string web_app_origin;
  std::string careers_origin;
  std::string public_web_origin;  // update feed host
  std::string service_domain;     // "*.<domain>" is trusted as a remote origin
  std::string stun_server;
  std::string updater_endpoint;
  std::string updater_pubkey;             // Base64 of a minisign public-key file
  bool allow_insecure_transport = false;  // plain http feeds/packages: local development only
  nlohmann::json raw;
};

// The compiled-in profile; in test mode with the test settings applied (config/test_settings.h).
const Profile& profile();
// Parses a profile document (used by tests with their own values).
Profile parse_profile(const nlohmann::json& doc);

}  // namespace corvanta::config
