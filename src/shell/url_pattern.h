#pragma once
// URL patterns used by the permission table and the URL scopes of the HTTP bridge and the link
// opener. A pattern is "scheme://host[:port][/path]" or "scheme:rest"; "*" is a wildcard for a
// host part, a port, a path or the rest of a URL.
#include <optional>
#include <string>

#include "shell/ipc.h"

namespace corvanta::shell {

// The pieces of an absolute URL as the matcher sees them. Scheme and host are lower-cased; a port
// equal to the scheme's default is dropped; `rest` is the path plus "?query" (no fragment), or,
// for a URL without "//" (mailto:, tel:), everything after the colon.
struct UrlParts {
  std::string scheme;
  bool hierarchical = false;
  std::string host;
  std::string port;  // decimal, empty for the default port
  std::string rest;
};

// Splits a URL; nullopt for anything that is not a clean absolute URL (no scheme, control
// characters or spaces, an empty host on a hierarchical URL, a port that is not a number).
std::optional<UrlParts> parse_url_parts(const std::string& url);

// The same pieces of a pattern ("*" allowed in scheme, host and port; rest empty for "any path").
std::optional<UrlParts> parse_pattern_parts(const std::string& pattern);

// "scheme://host[:port]" of a hierarchical URL, empty when the URL cannot be parsed.
std::string url_origin(const std::string& url);
// The same from a hierarchical URL already split.
std::string parts_origin(const UrlParts& parts);

// "*" in `pattern` matches any run of characters; everything else literally (window labels).
bool wildcard_match(const std::string& pattern, const std::string& text);

// True when `url` matches `pattern`. A pattern without a port accepts only the scheme's default
// port; "*" as the port accepts any. A pattern without a path accepts any path.
bool url_matches(const std::string& pattern, const std::string& url);
// The same on parts already split (a table that checks many URLs against fixed patterns).
bool parts_match(const UrlParts& pattern, const UrlParts& url);

// Allowed by some allow value and by no deny value of the scope. Values are {"url": pattern}
// objects (a bare string pattern is accepted too); anything else is ignored.
bool scope_allows(const CommandScope& scope, const std::string& url);

}  // namespace corvanta::shell
