#include <gtest/gtest.h>

#include "shell/url_pattern.h"

namespace corvanta::shell {
namespace {

struct MatchCase {
  const char* pattern;
  const char* url;
  bool matches;
};

class UrlPatternMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(UrlPatternMatch, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(url_matches(c.pattern, c.url), c.matches) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(Table, UrlPatternMatch,
                         ::testing::Values(
                             // path wildcard covers the rest, query included; an empty path is "/"
                             MatchCase{"http://localhost:3000/*", "http://localhost:3000/api/v1/messages?limit=5", true},
                             MatchCase{"http://localhost:3000/*", "http://localhost:3000", true},
                             MatchCase{"http://localhost:3000/api/*", "http://localhost:3000/apix", false},
                             // scheme, host and port must agree; scheme and host ignore case
                             MatchCase{"http://localhost:3000/*", "http://LOCALHOST:3000/a", true},
                             MatchCase{"http://localhost:3000/*", "https://localhost:3000/a", false},
                             MatchCase{"http://localhost:3000/*", "http://localhost:3001/", false},
                             MatchCase{"http://localhost:80/*", "http://localhost/", true},
                             // a pattern without a port takes only the default port; "*" takes any
                             MatchCase{"https://*/*", "https://files.example.org:443/x", true},
                             MatchCase{"https://*/*", "https://files.example.org:8443/x", false},
                             MatchCase{"https://*:*/*", "https://files.example.org:8443/x", true},
                             MatchCase{"http://localhost:*/*", "http://localhost/", true},
                             MatchCase{"http://localhost:*/*", "http://localhost:9/", true},
                             // host wildcard for subdomains only
                             MatchCase{"https://*.example.com/*", "https://a.b.example.com/x", true},
                             MatchCase{"https://*.example.com/*", "https://example.com/", false},
                             MatchCase{"https://*.example.com/*", "https://evilexample.com/", false},
                             MatchCase{"https://*.example.com/*", "https://a.example.com.evil.org/", false},
                             // the host is what a browser would connect to, not what precedes "@"
                             MatchCase{"http://localhost:3000/*", "http://localhost:3000@evil.com/", false},
                             MatchCase{"https://*.example.com/*", "https://a.example.com:pw@evil.com/", false},
                             MatchCase{"http://localhost:3000/*", "http://evil.com\\@localhost:3000/", false},
                             // no path in the pattern: any path
                             MatchCase{"http://*", "http://x.org/any/path?q=1", true},
                             MatchCase{"http://*", "http://x.org:8080/", false},
                             // URLs without "//"
                             MatchCase{"mailto:*", "mailto:someone@example.com", true},
                             MatchCase{"tel:*", "https://example.com/", false}, MatchCase{"https://*", "mailto:x@y", false},
                             // not URLs at all
                             MatchCase{"http://localhost:3000/*", "localhost:3000/x", false},
                             MatchCase{"http://localhost:3000/*", "http://local host:3000/", false},
                             MatchCase{"http://localhost:3000/*", "http://localhost:99999/", false},
                             MatchCase{"http://localhost:3000/*", "", false}));

struct ScopeCase {
  const char* name;
  CommandScope scope;
  const char* url;
  bool allowed;
};

class ScopeAllows : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ScopeAllows, Decides) {
  const auto& c = GetParam();
  EXPECT_EQ(scope_allows(c.scope, c.url), c.allowed) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScopeAllows,
    ::testing::Values(
        ScopeCase{"allowed by an object value",
                  {{Json{{"url", "https://*.example.com/*"}}}, {}},
                  "https://api.example.com/v1",
                  true},
        ScopeCase{"bare string values count too", {{Json("https://*.example.com/*")}, {}}, "https://a.example.com/", true},
        ScopeCase{"deny wins over allow",
                  {{Json{{"url", "https://*.example.com/*"}}}, {Json{{"url", "https://admin.example.com/*"}}}},
                  "https://admin.example.com/x",
                  false},
        ScopeCase{"no allow value matches", {{Json{{"url", "https://*.example.com/*"}}}, {}}, "https://other.org/", false},
        ScopeCase{"empty scope allows nothing", {}, "https://a.example.com/", false},
        ScopeCase{
            "values without a url are ignored", {{Json{{"path", "*"}}, Json(5)}, {}}, "https://a.example.com/", false}));

TEST(UrlOrigin, DropsPathAndDefaultPort) {
  EXPECT_EQ(url_origin("http://localhost:17000/index.html?x#y"), "http://localhost:17000");
  EXPECT_EQ(url_origin("HTTPS://Example.COM:443/a"), "https://example.com");
  EXPECT_EQ(url_origin("mailto:a@b"), "");
  EXPECT_EQ(url_origin("garbage"), "");
}

}  // namespace
}  // namespace corvanta::shell
