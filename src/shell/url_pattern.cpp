/*
 * Splits URLs and patterns with one shared parser and compares the resulting parts one by one.
 * Because both sides go through `split`, they get the same lower-casing, default-port removal and
 * fragment removal, and parts_match needs no normalising of its own. url_matches parses both
 * strings on each call, while parts_match takes parts split earlier. scope_allows builds on
 * url_matches to apply a scope's deny and allow lists. Input that cannot be parsed matches
 * nothing.
 */
#include "shell/url_pattern.h"

#include <cctype>
#include <string_view>

#include "common/ascii.h"

namespace corvanta::shell {

namespace {

std::string default_port(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

// Iterative glob: "*" matches any run of characters (including none); everything else literally.
bool glob(std::string_view pat, std::string_view text) {
  // `star` is the position of the latest "*" in the pattern, and `mark` is where the text it has
  // swallowed so far ends.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pat.size() && pat[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest "*" takes one more character and matching restarts behind it.
      // With "*ab" against "aab", the second "a" fails against "b", so the star swallows the first
      // "a" and "ab" then fits. Earlier stars never need revisiting, so no recursion is needed.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool valid_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Normalises a port text: digits only, at most 65535, default port dropped. "*" is kept for
// patterns. nullopt when malformed.
std::optional<std::string> normal_port(std::string_view port, const std::string& scheme, bool allow_star) {
  if (port.empty()) return std::string();
  if (allow_star && port == "*") return std::string("*");
  unsigned long v = 0;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + static_cast<unsigned long>(c - '0');
    // Checking after each digit keeps `v` from overflowing on a long run of digits.
    if (v > 65535) return std::nullopt;
  }
  // Going through the number drops leading zeros, so "0443" on https is still recognised as the
  // default port.
  std::string text = std::to_string(v);
  if (text == default_port(scheme)) return std::string();
  return text;
}

// Shared by URLs and patterns; patterns may hold "*" in the host and port.
std::optional<UrlParts> split(const std::string& input, bool pattern) {
  // The bytes are read as unsigned so that those from 0x80 up are not negative and mistaken for
  // control characters.
  for (unsigned char c : input)
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  auto colon = input.find(':');
  if (colon == std::string::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = ascii_lower(std::string_view(input).substr(0, colon));
  // In a pattern the scheme is either "*" alone or a complete name; something like "http*" is
  // refused.
  if (!(pattern && parts.scheme == "*") && !valid_scheme(parts.scheme)) return std::nullopt;
  std::string_view after = std::string_view(input).substr(colon + 1);
  if (auto hash = after.find('#'); hash != std::string_view::npos) after = after.substr(0, hash);
  if (after.substr(0, 2) != "//") {
    parts.rest = std::string(after);
    return parts;
  }
  parts.hierarchical = true;
  after.remove_prefix(2);
  // A query may follow the host without a path, so "?" ends the authority as well as "/".
  std::size_t end = after.find_first_of("/?");
  std::string_view authority = after.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : after.substr(end);
  // A backslash or percent sign in the authority is read differently by different URL parsers;
  // such a URL matches nothing rather than risk matching the wrong host.
  if (authority.find_first_of("\\%") != std::string_view::npos) return std::nullopt;
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    if (pattern) return std::nullopt;
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority, port;
  // An IPv6 literal contains colons of its own, so a port is looked for only after the closing
  // bracket.
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after_host = authority.substr(close + 1);
    if (!after_host.empty()) {
      if (after_host[0] != ':') return std::nullopt;
      port = after_host.substr(1);
    }
  } else if (auto c = authority.find(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  parts.host = ascii_lower(host);
  if (parts.host.empty() && parts.scheme != "file") return std::nullopt;
  auto p = normal_port(port, parts.scheme, pattern);
  if (!p) return std::nullopt;
  parts.port = *p;
  if (pattern) {
    parts.rest = std::string(tail);  // empty: any path
  } else {
    parts.rest = tail.empty() || tail[0] == '?' ? "/" + std::string(tail) : std::string(tail);
  }
  return parts;
}

}  // namespace

std::optional<UrlParts> parse_url_parts(const std::string& url) { return split(url, false); }

std::optional<UrlParts> parse_pattern_parts(const std::string& pattern) { return split(pattern, true); }

bool wildcard_match(const std::string& pattern, const std::string& text) { return glob(pattern, text); }

std::string url_origin(const std::string& url) {
  auto parts = parse_url_parts(url);
  if (!parts || !parts->hierarchical) return {};
  return parts_origin(*parts);
}

std::string parts_origin(const UrlParts& parts) {
  std::string origin = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) origin += ":" + parts.port;
  return origin;
}

bool url_matches(const std::string& pattern, const std::string& url) {
  auto pat = split(pattern, true);
  auto u = parse_url_parts(url);
  return pat && u && parts_match(*pat, *u);
}

bool parts_match(const UrlParts& pat, const UrlParts& u) {
  if (!glob(pat.scheme, u.scheme)) return false;
  if (pat.hierarchical != u.hierarchical) return false;
  if (!pat.hierarchical) return glob(pat.rest, u.rest);
  // "*" also crosses dots: "*.host" matches "a.b.host" but not "host" itself.
  if (!glob(pat.host, u.host)) return false;
  if (pat.port != "*" && pat.port != u.port) return false;
  return pat.rest.empty() || glob(pat.rest, u.rest);
}

namespace {
// The returned pointer refers into `value` and is valid only as long as that JSON value is
// unchanged.
const std::string* pattern_of(const Json& value) {
  if (value.is_string()) return value.get_ptr<const std::string*>();
  if (value.is_object()) {
    auto it = value.find("url");
    if (it != value.end() && it->is_string()) return it->get_ptr<const std::string*>();
  }
  return nullptr;
}
}  // namespace

bool scope_allows(const CommandScope& scope, const std::string& url) {
  // All deny values are tried before any allow value, so a deny match wins even when an allow
  // pattern also fits.
  for (const auto& d : scope.deny)
    if (auto p = pattern_of(d); p && url_matches(*p, url)) return false;
  for (const auto& a : scope.allow)
    if (auto p = pattern_of(a); p && url_matches(*p, url)) return true;
  // With no matching allow value the answer is no, so an empty scope permits nothing.
  return false;
}

}  // namespace corvanta::shell
