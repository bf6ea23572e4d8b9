/*
 * Turns the page's JSON request description into a FetchConfig, stopping with an error text at the
 * first entry that does not fit. parse_fetch_config reads one member after another and treats null
 * optional members as absent, so the struct's defaults stay. Each header pair must first pass the
 * two syntax checks, which fail the whole request, and then meets the forbidden-header filter,
 * which drops it without an error.
 */
#include "shell/http/fetch_config.h"

#include "common/ascii.h"

#include <cctype>
#include <set>

namespace corvanta::shell::http {

namespace {

// Accepts a non-empty run of ASCII letters, digits and the listed punctuation, the characters HTTP
// allows in a token. Used for both methods and header names: "X-Id" passes, while "X Id", "X:" and
// the empty string fail.
bool is_token(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// CR and LF would end the header line and let the rest of the value start another one, so they are
// refused along with NUL. An empty value passes.
bool is_header_value(const std::string& s) {
  for (unsigned char c : s)
    if (c == '\r' || c == '\n' || c == 0) return false;
  return true;
}

}  // namespace

bool is_forbidden_request_header(const std::string& name, const std::string& value) {
  static const std::set<std::string> kNames = {"accept-charset",
                                               "accept-encoding",
                                               "access-control-request-headers",
                                               "access-control-request-method",
                                               "access-control-request-private-network",
                                               "connection",
                                               "content-length",
                                               "cookie",
                                               "cookie2",
                                               "date",
                                               "dnt",
                                               "expect",
                                               "host",
                                               "keep-alive",
                                               "origin",
                                               "referer",
                                               "set-cookie",
                                               "te",
                                               "trailer",
                                               "transfer-encoding",
                                               "upgrade",
                                               "via"};
  // The set lookup and the comparisons below are exact and written in lower case, so the name has
  // to be folded first.
  const std::string n = ascii_lower(name);
  // rfind with position 0 can only match at the start, which makes it a prefix test:
  // "sec-fetch-mode" is caught, "x-sec-a" is not.
  if (kNames.count(n) || n.rfind("proxy-", 0) == 0 || n.rfind("sec-", 0) == 0) return true;
  // Method overrides are forbidden when they name a forbidden method.
  if (n == "x-http-method" || n == "x-http-method-override" || n == "x-method-override") {
    std::size_t start = 0;
    // Checks each comma-separated item. For "GET, TRACE" the first pass sees "get" and sets start
    // to 4, the second trims " TRACE" to "trace" and returns true. After a trailing comma start
    // equals the length, which substr still accepts, giving an empty item.
    for (;;) {
      auto comma = value.find(',', start);
      auto method = ascii_lower(
          trim(std::string_view(value).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (method == "connect" || method == "trace" || method == "track") return true;
      if (comma == std::string::npos) return false;
      start = comma + 1;
    }
  }
  return false;
}

Result<FetchConfig> parse_fetch_config(const nlohmann::ordered_json& c) {
  if (!c.is_object()) return err("invalid args for command fetch: clientConfig must be an object");
  FetchConfig cfg;
  // The method is stored with the case the page used; only its characters are checked.
  if (auto m = c.find("method"); m != c.end() && !m->is_null()) {
    if (!m->is_string() || !is_token(m->get<std::string>())) return err("invalid HTTP method");
    cfg.method = m->get<std::string>();
  }
  // The one required member: absent, null and non-text values all fail. The text itself is not
  // parsed here.
  auto u = c.find("url");
  if (u == c.end() || !u->is_string()) return err("invalid args for command fetch: clientConfig.url must be a text");
  cfg.url = u->get<std::string>();

  if (auto h = c.find("headers"); h != c.end() && !h->is_null()) {
    if (!h->is_array()) return err("invalid args for command fetch: headers must be a list of [name, value]");
    for (const auto& pair : *h) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return err("invalid args for command fetch: headers must be a list of [name, value]");
      auto name = pair[0].get<std::string>();
      auto value = pair[1].get<std::string>();
      if (!is_token(name)) return err("invalid header name: " + name);
      if (!is_header_value(value)) return err("invalid header value for " + name);
      // The filter runs after both checks, so a malformed forbidden header still fails the
      // request. Repeated names are kept as separate entries in the page's order.
      if (!is_forbidden_request_header(name, value)) cfg.headers.emplace_back(std::move(name), std::move(value));
    }
  }

  if (auto d = c.find("data"); d != c.end() && !d->is_null()) {
    std::string bytes;
    // Text is taken over as its stored bytes, while a list gives one byte per number: [72, 105]
    // becomes "Hi".
    if (d->is_string()) {
      bytes = d->get<std::string>();
    } else if (d->is_array()) {
      bytes.reserve(d->size());
      for (const auto& b : *d) {
        // The range check comes before the narrowing cast below; without it 256 would turn into
        // byte 0.
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          return err("invalid args for command fetch: data must be a list of byte values");
        bytes.push_back(static_cast<char>(b.get<int>()));
      }
    } else {
      return err("invalid args for command fetch: data must be a list of byte values");
    }
    if (!bytes.empty()) cfg.body = std::move(bytes);
  }

  if (auto r = c.find("maxRedirections"); r != c.end() && !r->is_null()) {
    // The upper bound is the largest value the 32-bit field holds; 4294967296 is refused instead
    // of wrapping to 0. An explicit 0 is stored and stays distinct from "not given".
    if (!r->is_number_integer() || r->get<std::int64_t>() < 0 || r->get<std::int64_t>() > 0xffffffffLL)
      return err("invalid args for command fetch: maxRedirections must be a non-negative integer");
    cfg.max_redirections = r->get<std::uint32_t>();
  }
  if (auto t = c.find("connectTimeout"); t != c.end() && !t->is_null()) {
    // Values above the signed 64-bit maximum read back as negative here and are refused too, so
    // 18446744073709551615 counts as -1.
    if (!t->is_number_integer() || t->get<std::int64_t>() < 0)
      return err("invalid args for command fetch: connectTimeout must be a non-negative integer");
    cfg.connect_timeout_ms = t->get<std::uint64_t>();
  }
  // Presence alone decides: even an empty object fails the request, so the page learns that its
  // proxy would not be used.
  if (auto p = c.find("proxy"); p != c.end() && !p->is_null())
    return err("proxy settings are not supported: requests go directly to the allowed hosts");
  return cfg;
}

}  // namespace corvanta::shell::http
