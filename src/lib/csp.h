#pragma once
// The content security policy of the interface and its per-response rewrite: fresh nonces for the
// page's placeholders and the script hashes of the embedded files.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/profile.h"
#include "shell/assets.h"

namespace corvanta::lib {

// Placeholders a page carries where a nonce belongs; they occur nowhere else in the interface.
inline constexpr std::string_view kScriptNonceToken = "__CORVANTA_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__CORVANTA_STYLE_NONCE__";

// The configured policy, with the profile's five service origins in `connect-src`.
std::string build_csp(const config::Profile& profile);

// "scheme://host[:port]" of a URL: anything from the first "/" after the authority on is dropped.
std::string origin_of(std::string_view url);

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};
std::vector<CspDirective> parse_csp(std::string_view text);
std::string serialize_csp(const std::vector<CspDirective>& directives);

struct ServedPage {
  std::string body;    // the page with every placeholder replaced by its own nonce
  std::string policy;  // the "Content-Security-Policy" header value
};

// Rewrites an HTML page and its policy. `random` gives the nonces (the OS random source in
// production, a fixed sequence in tests).
ServedPage apply_csp(std::string page, std::string_view policy, const std::vector<shell::CspHash>& hashes,
                     const std::function<std::uint64_t()>& random);

// A fresh 64-bit number from the operating system's random source.
std::uint64_t random_nonce();

}  // namespace corvanta::lib
