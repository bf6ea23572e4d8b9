#pragma once
// URL parsing after the WHATWG URL Standard (absolute URLs; there is no base URL here). Schemes
// and domains come out in lower case; the error texts are the parser's own ("empty host",
// "invalid port number", "relative URL without a base", ...).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace corvanta {

struct Url {
  std::string scheme;    // lower case, without ':'
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  // Serialised host: a domain, "[v6]", dotted IPv4, an opaque host, or "" (e.g. file:///).
  // nullopt when the URL has no host at all (mailto:x, corvanta:/x).
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // nullopt when absent or the scheme's default
  bool opaque_path = false;
  std::vector<std::string> path;     // segments when !opaque_path
  std::string opaque;                // the path when opaque_path
  std::optional<std::string> query;  // without '?'
  std::optional<std::string> fragment;

  bool special() const;
  std::string pathname() const;
  std::string href() const;
  // href without query and fragment: what may appear in texts that users or logs see.
  std::string without_query() const;
  // The port in use: the explicit one or the scheme's default (0 when it has none).
  std::uint16_t port_or_default() const;
};

Result<Url> parse_url(std::string_view input);

// The text before the first '?' or '#': a request target's path, or an address as error texts
// and logs may show it (queries can carry credentials).
std::string_view strip_query(std::string_view address);

// An address as error texts and logs may show it: strip_query, and without user-info (a
// password may sit there). Works on any text, parsed or not.
std::string shown_address(std::string_view address);

// Default port of a special scheme, or nullopt.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace corvanta
