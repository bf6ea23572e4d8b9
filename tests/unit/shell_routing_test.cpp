// From an invocation to its answer: the access check first, then the named service or the
// application's handler, and the raw-body endpoint's secret.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "shell/authority.h"
#include "shell/bridge/invoke_router.h"
#include "shell/bridge/bridge_script.h"
#include "shell/bridge/raw_endpoint.h"
#include "support/fake_app.h"

using namespace corvanta::shell;
using corvanta::err;
using corvanta::Result;

namespace {

// Grants commands by name to one origin and records what it was asked.
class ListAuthority : public Authority {
 public:
  std::set<std::string> granted;
  // Mutable because check() is const but has to record the request for the tests.
  mutable AccessRequest last;
  Result<CommandScope> check(const AccessRequest& r) const override {
    last = r;
    if (!granted.count(r.command) || r.app_origin.empty() || r.page_url.rfind(r.app_origin + "/", 0) != 0)
      return err("Command " + r.command + " not allowed by ACL");
    CommandScope s;
    // A single entry, which is the 1 that the echo service reports back as its scope.
    s.allow.push_back(Json{{"url", "http://localhost:3000/*"}});
    return s;
  }
};

class EchoService : public Service {
 public:
  std::string name() const override { return "echo"; }
  // Returning false without touching the responder leaves the answer to the router, which then
  // reports the command as not found.
  bool handle(App&, const std::string& command, Invoke& invoke, Responder reply) override {
    if (command != "say") return false;
    // Sends back the arguments and the number of scope entries, which shows that the scope from
    // the access check reached the service.
    reply.resolve(Json{{"said", invoke.body.json}, {"scope", invoke.scope.allow.size()}});
    return true;
  }
};

struct Fixture {
  // Declared before the router, which takes a reference to it; members are built in this order and
  // destroyed in reverse.
  corvanta::testing::FakeApp app;
  std::shared_ptr<ListAuthority> auth = std::make_shared<ListAuthority>();
  EchoService echo;
  bridge::InvokeRouter router{app, [](App&, Invoke& inv, Responder reply) {
                                if (inv.command == "greet") {
                                  reply.resolve("Hello, " + inv.body.json.value("name", std::string()));
                                  return true;
                                }
                                return false;
                              }};
  Fixture() {
    app.mutable_context().authority = auth;
    // Several granted commands have nobody to run them. They must get past the access check, or
    // the tests would see a refusal where "not found" is expected. "plugin:bad" has no bar between
    // service and command.
    auth->granted = {"greet", "unknown_cmd", "plugin:echo|say", "plugin:echo|other", "plugin:ghost|x", "plugin:bad"};
    router.add_service(&echo);
    router.set_app_origin("http://localhost:15001");
  }
  // Sends one command through the router and returns its answer; by default the page belongs to
  // the application's origin.
  RecordingSink::Answer run(const std::string& command, Json args = Json::object(),
                            std::string page = "http://localhost:15001/") {
    Invoke inv;
    inv.command = command;
    inv.body.json = std::move(args);
    inv.page_url = std::move(page);
    auto sink = std::make_shared<RecordingSink>();
    router.dispatch(std::move(inv), Responder(sink));
    // Checked before wait(), so a command that nobody answered is named in the output.
    EXPECT_TRUE(sink->has_answer()) << command << " left unanswered";
    return sink->wait();
  }
};

}  // namespace

TEST(InvokeRouter, RoutesAndAnswersEveryCase) {
  Fixture f;
  struct Case {
    const char* command;
    const char* page;
    bool ok;
    Json value;
  };
  // The two kinds of failure have different texts: a refused command is "not allowed", even if it
  // does not exist, and a granted one without a handler is "not found". Another port on the same
  // host is another origin.
  const Case cases[] = {
      {"greet", "http://localhost:15001/", true, "Hello, Ada"},
      {"plugin:echo|say", "http://localhost:15001/", true, Json{{"said", {{"name", "Ada"}}}, {"scope", 1}}},
      {"never_granted", "http://localhost:15001/", false, "Command never_granted not allowed by ACL"},
      {"greet", "http://localhost:15002/", false, "Command greet not allowed by ACL"},
      {"unknown_cmd", "http://localhost:15001/", false, "Command unknown_cmd not found"},
      {"plugin:echo|other", "http://localhost:15001/", false, "Command plugin:echo|other not found"},
      {"plugin:ghost|x", "http://localhost:15001/", false, "Command plugin:ghost|x not found"},
      {"plugin:bad", "http://localhost:15001/", false, "Command plugin:bad not found"},
  };
  for (const auto& c : cases) {
    auto a = f.run(c.command, Json{{"name", "Ada"}}, c.page);
    EXPECT_EQ(a.ok, c.ok) << c.command << " from " << c.page;
    EXPECT_EQ(a.value, c.value) << c.command << " from " << c.page;
  }
  // The authority keeps only its latest request, so these values come from the last case.
  EXPECT_EQ(f.auth->last.app_origin, "http://localhost:15001");
  EXPECT_EQ(f.auth->last.window_label, "main");
}

TEST(InvokeRouter, WithoutAnAuthorityNothingRuns) {
  Fixture f;
  // Removed after the router was built, and still expected to count: a missing authority refuses
  // everything instead of letting it through.
  f.app.mutable_context().authority = nullptr;
  auto a = f.run("greet", Json{{"name", "x"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, "Command greet not allowed by ACL");
}

TEST(RawEndpoint, NeedsTheSecretAndAnswersAsJson) {
  const std::string secret(64, 'a');
  std::vector<Invoke> seen;
  // Runs only for requests that got past the endpoint's own checks; seen collects them in order.
  bridge::RawEndpoint ep(secret, "http://localhost:15001", [&](Invoke inv, Responder reply) {
    seen.push_back(inv);
    if (inv.command == "save_blob") reply.resolve("/home/u/" + inv.headers["x-file-name"]);
    else if (inv.command == "bytes") reply.resolve_bytes(std::string("\x01\x02", 2));
    else reply.reject_text("Command " + inv.command + " not allowed by ACL");
  });
  // The body starts with a NUL and has its length given, so a body treated as a C string would
  // arrive empty.
  auto req = [&](std::string method, std::string path, std::map<std::string, std::string> headers) {
    return corvanta::shell::RawRequest{std::move(method), std::move(path), std::move(headers), std::string("\0body", 5)};
  };
  struct Case {
    const char* name;
    corvanta::shell::RawRequest r;
    int status;
    Json body;
  };
  const std::string h = bridge::kSecretHeader;
  // The endpoint's own refusals have their own status codes. Once a command has run, the status is
  // 200 even if it failed, and "ok" in the body tells the outcome. Byte results come as Base64,
  // and in the last path %3A and %7C decode to a colon and a bar.
  const Case cases[] = {
      {"no secret", req("POST", "/__ipc/save_blob", {}), 403, {{"ok", false}, {"value", "Forbidden"}}},
      {"wrong secret",
       req("POST", "/__ipc/save_blob", {{h, std::string(64, 'b')}}),
       403,
       {{"ok", false}, {"value", "Forbidden"}}},
      {"short secret", req("POST", "/__ipc/save_blob", {{h, "a"}}), 403, {{"ok", false}, {"value", "Forbidden"}}},
      {"not a post", req("GET", "/__ipc/save_blob", {{h, secret}}), 405, {{"ok", false}, {"value", "Method not allowed"}}},
      {"no command", req("POST", "/__ipc/", {{h, secret}}), 404, {{"ok", false}, {"value", "Not found"}}},
      {"answered",
       req("POST", "/__ipc/save_blob", {{h, secret}, {"x-file-name", "a.txt"}}),
       200,
       {{"ok", true}, {"value", "/home/u/a.txt"}}},
      {"bytes", req("POST", "/__ipc/bytes", {{h, secret}}), 200, {{"ok", true}, {"bytes", "AQI="}}},
      {"encoded name",
       req("POST", "/__ipc/plugin%3Ax%7Cy", {{h, secret}}),
       200,
       {{"ok", false}, {"value", "Command plugin:x|y not allowed by ACL"}}},
  };
  for (const auto& c : cases) {
    auto r = ep.handle(c.r);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Both sides are compared as parsed JSON, so spacing and key order in the body do not matter.
    EXPECT_EQ(Json::parse(r.body), c.body) << c.name;
  }
  // Of the eight requests only the last three reach the handler, so seen[0] is the save_blob call.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].body.raw);
  EXPECT_EQ(seen[0].body.bytes, std::string("\0body", 5));
  // The page address is the origin with a slash added, the form that an origin check like the one
  // in ListAuthority accepts.
  EXPECT_EQ(seen[0].page_url, "http://localhost:15001/");
  EXPECT_EQ(seen[0].headers.count(h), 0u) << "the secret is not handed to commands";
}

TEST(RawEndpoint, ClosingReleasesAWaitingRequest) {
  bridge::RawEndpoint ep("s", "http://localhost:1", [](const Invoke&, Responder) {});  // never answers
  corvanta::shell::RawResponse got;
  // handle() does not return until there is an answer or the endpoint closes, so it runs on its
  // own thread.
  std::thread t([&] { got = ep.handle({"POST", "/__ipc/x", {{bridge::kSecretHeader, "s"}}, ""}); });
  // This may happen before or after the request starts waiting; the result must be 503 in both
  // orders.
  ep.close();
  // The join must come before got is read, since the other thread writes it.
  t.join();
  EXPECT_EQ(got.status, 503);
}
