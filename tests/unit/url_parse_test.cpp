#include <gtest/gtest.h>

#include "common/url.h"

namespace corvanta {
namespace {

TEST(UrlParse, SerialisesValidUrls) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://Example.COM/a/b?x=1#f", "https://example.com/a/b?x=1#f"},
      {"http://example.com", "http://example.com/"},
      {"http://example.com:80/x", "http://example.com/x"},
      {"http://example.com:8080", "http://example.com:8080/"},
      {"  http://example.com/ \n", "http://example.com/"},
      {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
      {"http:example.com/x", "http://example.com/x"},
      {"http://ex\tample.com/", "http://example.com/"},
      {"https:///x", "https://x/"},
      {"http://u:p@h.com/", "http://u:p@h.com/"},
      {"http://h.com/a/./b/../c/%2e%2E/d", "http://h.com/a/d"},
      {"http://h.com/a b<>?q r'#f g", "http://h.com/a%20b%3C%3E?q%20r%27#f%20g"},
      {"http://h.com/\xE2\x82\xAC", "http://h.com/%E2%82%AC"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://[::1]:3000/", "http://[::1]:3000/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://b\xC3\xBC"
       "cher.de/",
       "http://xn--bcher-kva.de/"},
      {"http://B\xC3\xBC"
       "CHER.de/",
       "http://xn--bcher-kva.de/"},
      {"http://%41.com/", "http://a.com/"},
      {"corvanta://open/chat?id=7", "corvanta://open/chat?id=7"},
      {"CORVANTA://open", "corvanta://open"},
      {"mailto:Someone@Example.com", "mailto:Someone@Example.com"},
      {"tel:+1 555", "tel:+1 555"},
      {"file:///tmp/a%20b", "file:///tmp/a%20b"},
      {"file://localhost/etc", "file:///etc"},
      {"ws://h:80/", "ws://h/"},
      {"foo://", "foo://"},
  };
  for (auto& [in, out] : cases) {
    auto u = parse_url(in);
    ASSERT_TRUE(u.ok()) << in << ": " << u.error();
    EXPECT_EQ(u->href(), out) << in;
  }
}

TEST(UrlParse, ReportsTheParserErrorTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "relative URL without a base"},
      {"example.com/file.zip", "relative URL without a base"},
      {"/just/a/path", "relative URL without a base"},
      {"1http://x", "relative URL without a base"},
      {"http://", "empty host"},
      {"https://:443/x", "empty host"},
      {"http://user@/x", "empty host"},
      {"foo://:80/", "empty host"},
      {"foo://u@:/x", "empty host"},
      {"http://h.com:65536/", "invalid port number"},
      {"http://h.com:12a/", "invalid port number"},
      {"http://h.com:99999999999999999999/", "invalid port number"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://0x100000000/", "invalid IPv4 address"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"http://[:1]/", "invalid IPv6 address"},
      {"http://a<b.com/", "invalid domain character"},
      {"http://a%25b.com/", "invalid domain character"},
      {"http://a b.com/", "invalid domain character"},
      {"foo://a<b/", "invalid domain character"},
      {"http://xn--b\xC3\xBC"
       "cher.de/",
       "invalid international domain name"},
  };
  for (auto& [in, text] : cases) {
    auto u = parse_url(in);
    ASSERT_FALSE(u.ok()) << in << " parsed as " << u->href();
    EXPECT_EQ(u.error(), text) << in;
  }
}

TEST(UrlParse, ExposesPartsAndDropsTheQueryForDisplay) {
  auto u = parse_url("https://files.example.com:8443/d/report.pdf?sig=SECRET#x");
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(*u->host, "files.example.com");
  EXPECT_EQ(u->port_or_default(), 8443);
  EXPECT_EQ(u->pathname(), "/d/report.pdf");
  EXPECT_EQ(*u->query, "sig=SECRET");
  EXPECT_EQ(u->without_query(), "https://files.example.com:8443/d/report.pdf");
  auto m = parse_url("mailto:a@b.c");
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m->host.has_value());
  EXPECT_TRUE(m->opaque_path);
}

TEST(UrlParse, ShownAddressesLoseCredentials) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://ada:pw@files.example.com/d?sig=1#x", "https://files.example.com/d"},
      {"http://a@b@host:8080/p@q", "http://host:8080/p@q"},
      {"http:\\\\u:p@host/x", "http:\\\\host/x"},
      {"https://host/path", "https://host/path"},
      {"https://u:p@host", "https://host"},
      {"not a url", "not a url"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown_address(in), out) << in;
}

}  // namespace
}  // namespace corvanta
