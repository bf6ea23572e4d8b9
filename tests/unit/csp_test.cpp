/*
 * Checks how the content security policy is built from a profile and how it is rewritten for each
 * page served. build_csp turns the service addresses into origins for connect-src. apply_csp then
 * replaces the nonce tokens in a page and adds the same nonces, together with the given hashes, to
 * the script and style directives. The nonce source is passed in as a function, so most tests use
 * a counter and can predict the text; the last one uses the real random source.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "config/profile.h"
#include "lib/csp.h"

namespace corvanta::lib {
namespace {

using shell::CspHash;

// Sets no speech origin, so tests can show both the policy without it and the policy after adding
// one.
config::Profile service_profile() {
  // Host names shaped like a real deployment's (no ports, no paths).
  return config::parse_profile({
      {"appHttpOrigin", "https://app.corvanta.app"},
      {"appWsOrigin", "wss://app.corvanta.app"},
      {"storageHttpOrigin", "https://storage.corvanta.app"},
      {"realtimeWsOrigin", "wss://realtime.corvanta.app"},
      {"mediaWsOrigin", "wss://media-servers.corvanta.app"},
  });
}

TEST(Csp, ConfiguredPolicyHasElevenDirectivesInOrder) {
  std::string csp = build_csp(service_profile());
  // The length is a second check on the full text below; adding or removing a source changes both.
  EXPECT_EQ(csp.size(), 389u);
  EXPECT_EQ(csp,
            "default-src 'self'; object-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self' blob: ipc: "
            "https://app.corvanta.app https://storage.corvanta.app wss://realtime.corvanta.app "
            "wss://media-servers.corvanta.app wss://app.corvanta.app; font-src 'self'; frame-ancestors 'none'; "
            "base-uri 'self'; form-action 'self'");
  std::vector<std::string> names;
  // Parsing must keep the order in which the directives were written.
  for (const auto& d : parse_csp(csp)) names.push_back(d.name);
  EXPECT_THAT(names, ::testing::ElementsAre("default-src", "object-src", "script-src", "style-src", "img-src", "media-src",
                                            "connect-src", "font-src", "frame-ancestors", "base-uri", "form-action"));
}

TEST(Csp, TheSpeechSocketOriginIsAConnectionTargetWhenConfigured) {
  auto p = service_profile();
  p.speech_ws_origin = "wss://speech.corvanta.app/v1";
  // Returns the sources of connect-src, or an empty list if the directive is missing.
  auto connect = [](const std::string& csp) {
    for (const auto& d : parse_csp(csp))
      if (d.name == "connect-src") return d.sources;
    return std::vector<std::string>{};
  };
  // The configured address ends in /v1, but the policy must name the bare origin.
  EXPECT_THAT(connect(build_csp(p)), ::testing::Contains("wss://speech.corvanta.app"));
  // A profile without one adds no empty source.
  EXPECT_THAT(connect(build_csp(service_profile())), ::testing::Not(::testing::Contains("")));
}

TEST(Csp, ServiceOriginsLoseTheirPathButKeepAPort) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://app.corvanta.app", "https://app.corvanta.app"},
      {"https://app.corvanta.app/api/v1", "https://app.corvanta.app"},
      {"wss://rt.corvanta.app/realtime?x=1", "wss://rt.corvanta.app"},
      {"http://localhost:3000", "http://localhost:3000"},
      {"ws://localhost:3000/", "ws://localhost:3000"},
  };
  // Path, query and a lone trailing slash are cut off, while scheme and port stay, because a
  // source with a different port would not match the service.
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
  // The local profile points every service at the double on loopback.
  EXPECT_THAT(build_csp(config::profile()), ::testing::HasSubstr("connect-src 'self' blob: ipc: http://localhost:3000"));
}

// A predictable nonce source: started at 7 it gives 7, then 8. The lambda is mutable because it
// carries its own count, so each call of counter starts afresh.
std::function<std::uint64_t()> counter(std::uint64_t start) {
  return [n = start]() mutable { return n++; };
}

// Writes one directive back as text. An empty result means the policy has no such directive, which
// is what the empty strings in the rewrite table expect.
std::string directive(const std::string& policy, const std::string& name) {
  for (const auto& d : parse_csp(policy))
    if (d.name == name) {
      std::string s = d.name;
      for (const auto& x : d.sources) s += " " + x;
      return s;
    }
  return "";
}

TEST(Csp, StyleNonceInPageMatchesTheHeader) {
  std::string page = "<style nonce=\"__CORVANTA_STYLE_NONCE__\">x{}</style><script type=module src=/a.js></script>";
  std::vector<CspHash> hashes = {{CspHash::Kind::Script, "'sha256-AAA='"}, {CspHash::Kind::Script, "'sha256-BBB='"}};
  // The start value is the largest 64-bit number, 20 digits long, so the test fails if a nonce is
  // printed as a signed or narrower number. The page has one token, so the counter is drawn from
  // once.
  auto served = apply_csp(page, build_csp(service_profile()), hashes, counter(18446744073709551615ull));
  EXPECT_EQ(served.body, "<style nonce=\"18446744073709551615\">x{}</style><script type=module src=/a.js></script>");
  EXPECT_EQ(directive(served.policy, "style-src"), "style-src 'self' 'unsafe-inline' 'nonce-18446744073709551615'");
  // The page has no script token, so script-src gains the two hashes, in the order given, and no
  // nonce.
  EXPECT_EQ(directive(served.policy, "script-src"), "script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
  // Every other directive is served as configured.
  EXPECT_EQ(directive(served.policy, "connect-src"), directive(build_csp(service_profile()), "connect-src"));
}

// Sources are added in a fixed order: 'self' if it is missing, then nonces, then hashes. So 'none'
// with one token and one hash becomes 'none' 'self' 'nonce-7' 'sha256-X='. A directive with
// nothing to add stays as it is and does not even gain 'self'.
TEST(Csp, RewriteCases) {
  struct Case {
    const char* name;
    std::string page;
    std::string policy;
    std::vector<CspHash> hashes;
    std::string want_body;
    std::string want_script;
    std::string want_style;
  } cases[] = {
      {"each occurrence gets its own nonce",
       "__CORVANTA_STYLE_NONCE__|__CORVANTA_STYLE_NONCE__",
       "style-src 'self'",
       {},
       "7|8",
       "",
       "style-src 'self' 'nonce-7' 'nonce-8'"},
      {"script token and style token",
       "__CORVANTA_SCRIPT_NONCE__ __CORVANTA_STYLE_NONCE__",
       "script-src 'self'; style-src 'self'",
       {},
       "7 8",
       "script-src 'self' 'nonce-7'",
       "style-src 'self' 'nonce-8'"},
      {"'self' is added when missing",
       "__CORVANTA_SCRIPT_NONCE__",
       "script-src 'none'",
       {{CspHash::Kind::Script, "'sha256-X='"}},
       "7",
       "script-src 'none' 'self' 'nonce-7' 'sha256-X='",
       ""},
      {"absent directive is created",
       "",
       "default-src 'self'",
       {{CspHash::Kind::Style, "'sha256-S='"}},
       "",
       "",
       "style-src 'self' 'sha256-S='"},
      {"nothing to add leaves the policy alone",
       "<p>plain</p>",
       "script-src https://x; style-src 'unsafe-inline'",
       {},
       "<p>plain</p>",
       "script-src https://x",
       "style-src 'unsafe-inline'"},
  };
  for (const auto& c : cases) {
    // Each case gets a new counter, so its first nonce is 7 whatever ran before.
    auto served = apply_csp(c.page, c.policy, c.hashes, counter(7));
    EXPECT_EQ(served.body, c.want_body) << c.name;
    EXPECT_EQ(directive(served.policy, "script-src"), c.want_script) << c.name;
    EXPECT_EQ(directive(served.policy, "style-src"), c.want_style) << c.name;
  }
}

TEST(Csp, ParseAndSerializeRoundTrip) {
  // The double space and the empty directive between the two semicolons must vanish, while the
  // colons that end data: and blob: belong to the sources.
  std::string text = "default-src 'self'; img-src 'self' data:  blob:;; form-action 'self'";
  EXPECT_EQ(serialize_csp(parse_csp(text)), "default-src 'self'; img-src 'self' data: blob:; form-action 'self'");
}

TEST(Csp, NoncesComeFromTheSystemRandomSource) {
  // Two draws of 64 random bits are equal with probability 2^-64.
  EXPECT_NE(random_nonce(), random_nonce());
  auto served = apply_csp("__CORVANTA_STYLE_NONCE__", "style-src 'self'", {}, random_nonce);
  // regex_match has to cover the whole body, so no part of the token may be left. Twenty digits
  // are enough for any 64-bit number.
  EXPECT_TRUE(std::regex_match(served.body, std::regex("[0-9]{1,20}")));
}

}  // namespace
}  // namespace corvanta::lib
