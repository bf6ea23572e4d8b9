#pragma once
// The script the host installs in every new document before the page's own scripts run: it
// defines window.__CORVANTA_HOST__ (invoke, listen, body) over the private binding, receives replies and
// events, reports the window's size, and cancels the browser's own shortcuts and menu.
#include <cstddef>
#include <string>
#include <vector>

namespace corvanta::shell::bridge {

// Header that carries the per-run secret on raw-body requests.
inline constexpr const char* kSecretHeader = "x-corvanta-ipc-secret";
inline constexpr const char* kRawPathPrefix = "/__ipc/";

struct BridgeNames {
  std::string binding;  // the browser binding the page calls (deleted from the page at once)
  std::string reply;    // the hidden global the host calls with replies and events
  std::string origin;   // "http://localhost:<port>": the only origin where the bridge comes alive
  std::string secret;   // raw-body secret
};

// `bytes` bytes from the system's random source, as lower-case hex.
std::string random_hex(size_t bytes);

// Fresh random names and secret for one run.
BridgeNames make_bridge_names(std::string origin);

// The complete document script: the bridge, then each service's page script, each isolated so one
// failing script cannot stop the others.
std::string bridge_script(const BridgeNames& names, const std::vector<std::string>& service_scripts);

}  // namespace corvanta::shell::bridge
