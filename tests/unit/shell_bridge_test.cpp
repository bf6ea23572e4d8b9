// The page's messages over the binding, who may send them, and the expressions that answer.
#include <gtest/gtest.h>

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/bridge_script.h"

using namespace corvanta::shell::bridge;
using Json = corvanta::shell::Json;

TEST(BridgeMessage, ParsesInvocations) {
  auto m = parse_bridge_message(
      R"({"kind":"invoke","id":7,"cmd":"plugin:sql|load","args":{"db":"sqlite:corvanta.db"},"headers":{"X-File-Name":"a%20b","n":1}})");
  ASSERT_TRUE(m.ok()) << m.error();
  // std::get throws if the message parsed as another kind, so this line checks the kind as well.
  auto& inv = std::get<InvokeMessage>(*m);
  EXPECT_EQ(inv.id, 7);
  EXPECT_EQ(inv.command, "plugin:sql|load");
  EXPECT_EQ(inv.args, Json({{"db", "sqlite:corvanta.db"}}));
  // Header names are lower-cased; values that are not text are dropped.
  EXPECT_EQ(inv.headers, (std::map<std::string, std::string>{{"x-file-name", "a%20b"}}));

  // Null arguments arrive as an empty object, so a command can look up names without a null check.
  auto no_args = parse_bridge_message(R"({"kind":"invoke","id":1,"cmd":"list-microphones","args":null})");
  ASSERT_TRUE(no_args.ok());
  EXPECT_EQ(std::get<InvokeMessage>(*no_args).args, Json::object());
}

TEST(BridgeMessage, ReadsSizeReports) {
  auto r = parse_bridge_message(R"({"kind":"resize","width":640,"height":480})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::get<ResizeMessage>(*r).width, 640);
  EXPECT_EQ(std::get<ResizeMessage>(*r).height, 480);
  // A bad size does not cost the ready message itself: the negative number and the text both
  // become 0.
  auto ready = parse_bridge_message(R"({"kind":"ready","width":-5,"height":"x"})");
  ASSERT_TRUE(ready.ok());
  EXPECT_EQ(std::get<ReadyMessage>(*ready).width, 0);
  EXPECT_EQ(std::get<ReadyMessage>(*ready).height, 0);
}

TEST(BridgeMessage, RejectsWhatCannotBeAnswered) {
  // An id must be a whole number above zero, so 0, -3, 1.5 and "1" leave nobody to answer. The
  // lone surrogate in the last entry is an error here because a ready message has no id to refuse
  // it with.
  for (const char* bad : {"", "not json", "[1]", R"({"id":1,"cmd":"x"})", R"({"kind":"other"})",
                          R"({"kind":"invoke","cmd":"x"})", R"({"kind":"invoke","id":0,"cmd":"x"})",
                          R"({"kind":"invoke","id":-3,"cmd":"x"})", R"({"kind":"invoke","id":1.5,"cmd":"x"})",
                          R"({"kind":"invoke","id":"1","cmd":"x"})", R"(["unclosed)", R"({"kind":"ready","x":"\ud800"})"})
    EXPECT_FALSE(parse_bridge_message(bad).ok()) << bad;
}

// Wraps inner in depth arrays: nested(2, "0") gives [[0]].
std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// Every invocation with an id settles: what cannot run is answered with its own refusal.
TEST(BridgeMessage, BadInvocationsWithAnIdAreRefusedNotDropped) {
  // An empty error means that an InvokeMessage is expected, even where command is empty too, as in
  // the first case.
  struct Case {
    const char* name;
    std::string payload;
    std::string command;  // set when it goes on to the shell
    std::string error;    // set when refused here
  };
  const std::string lone = "invalid args for command greet: a text holds a lone surrogate (not valid Unicode)";
  const std::string deep = "invalid args for command greet: values nest deeper than 256 levels";
  auto greet = [](const std::string& name, const std::string& extra = "0") {
    return R"({"kind":"invoke","id":9,"cmd":"greet","args":{"name":")" + name + R"(","extra":)" + extra + "}}";
  };
  // The message object and args count as levels too: 254 arrays make 2 + 254 = 256, which is the
  // limit, and 255 make 257. The cases with 200000 arrays and 100000 objects must be refused
  // without using up the stack.
  const Case cases[] = {
      {"empty name goes to the shell's refusal", R"({"kind":"invoke","id":9,"cmd":""})", "", ""},
      {"name that is no text", R"({"kind":"invoke","id":9,"cmd":5})", "", "invalid command name"},
      {"no name", R"({"kind":"invoke","id":9})", "", "invalid command name"},
      {"lone high surrogate", greet("cut \\ud83d"), "", lone},
      {"lone low surrogate", greet("\\udc00 x"), "", lone},
      {"high surrogate before another escape", greet("\\ud83d\\n"), "", lone},
      {"paired surrogates are fine", greet("\\ud83d\\ude00"), "greet", ""},
      {"nesting at the limit", greet("x", nested(254, "0")), "greet", ""},
      {"nesting past the limit", greet("x", nested(255, "0")), "", deep},
      {"very deep nesting", greet("x", nested(200000, "0")), "", deep},
      {"very deep objects",
       greet("x",
             [] {
               std::string s;
               for (int i = 0; i < 100000; ++i) s += R"({"a":)";
               return s + "0" + std::string(100000, '}');
             }()),
       "", deep},
  };
  for (const auto& c : cases) {
    auto m = parse_bridge_message(c.payload);
    ASSERT_TRUE(m.ok()) << c.name << ": " << m.error();
    if (!c.error.empty()) {
      // get_if gives null for another kind, so a wrong outcome fails with the case name instead of
      // throwing.
      auto* bad = std::get_if<RejectedInvoke>(&*m);
      ASSERT_NE(bad, nullptr) << c.name;
      EXPECT_EQ(bad->id, 9) << c.name;
      EXPECT_EQ(bad->error, c.error) << c.name;
    } else {
      auto* inv = std::get_if<InvokeMessage>(&*m);
      ASSERT_NE(inv, nullptr) << c.name;
      EXPECT_EQ(inv->command, c.command) << c.name;
    }
  }
  auto paired = parse_bridge_message(greet("\\ud83d\\ude00"));
  // The pair combines to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is these four bytes in
  // UTF-8.
  EXPECT_EQ(std::get<InvokeMessage>(*paired).args["name"], "\xF0\x9F\x98\x80");
}

TEST(BridgeMessage, OnlyTheAppsTopFrameDefaultContextMayInvoke) {
  const std::string target = "TARGET1";
  const std::string app = "http://localhost:15001";
  struct Case {
    const char* name;
    ExecutionContext ctx;
    bool allowed;
  };
  // The allowed context matches on three points at once: the app's origin, the page's own target
  // as its frame, and the default context. The refused cases break one or two of them; a child
  // frame with the right origin is still turned away.
  const Case cases[] = {
      {"app top frame", {1, app, target, true}, true},
      {"another localhost port in a frame", {2, "http://localhost:15002", "FRAME2", true}, false},
      {"the app's origin in a child frame", {3, app, "FRAME3", true}, false},
      {"an isolated world of the top frame", {4, app, target, false}, false},
      {"another origin navigated in the top frame", {5, "http://localhost:15002", target, true}, false},
      {"no origin", {6, "", target, true}, false},
      {"127.0.0.1 is not the app's origin", {7, "http://127.0.0.1:15001", target, true}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_invoke(c.ctx, target, app), c.allowed) << c.name;
  EXPECT_FALSE(may_invoke({1, app, target, true}, "", app)) << "before the page is known";
  // Here all the texts are equal because all are empty, so comparing them is not enough; unknown
  // values have to be refused as such.
  EXPECT_FALSE(may_invoke({1, "", "", true}, "", "")) << "nothing known at all";
}

TEST(BridgeMessage, OriginOfAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://localhost:15001", "http://localhost:15001"},
      {"http://localhost:15001/", "http://localhost:15001"},
      {"HTTP://LocalHost:15001/a?b#c", "http://localhost:15001"},
      {"http://user@localhost:1/x", "http://localhost:1"},
      {"https://x.example/?q=http://y", "https://x.example"},
      {"localhost:15001", ""},
      {"://x", ""},
      {"http://", ""},
      {"", ""},
  };
  for (auto& [url, want] : cases) EXPECT_EQ(origin_of(url), want) << url;
}

// The page sends what it has ready in one call; a malformed entry costs only itself.
TEST(BridgeMessage, ABatchYieldsItsValidMessagesInOrder) {
  // Turns a batch into a short text of kinds and ids, so one comparison covers which entries
  // survived and in what order.
  auto kinds = [](const std::string& payload) {
    std::string out;
    for (auto& m : parse_bridge_messages(payload)) {
      if (auto* i = std::get_if<InvokeMessage>(&m)) out += "invoke" + std::to_string(i->id) + " ";
      else if (auto* r = std::get_if<RejectedInvoke>(&m)) out += "refused" + std::to_string(r->id) + " ";
      else if (std::holds_alternative<ReadyMessage>(m)) out += "ready ";
      else out += "resize ";
    }
    return out;
  };
  // Order is that of arrival, not of ids, so 2 stays ahead of 1. In the second case id 0 and the
  // bare 7 vanish, but id 3 without a command is refused, since it can be answered. A single
  // object counts as a batch of one, and an array cut off at its end still yields its complete
  // entry. Brackets inside texts, as in "[{\"", must not be taken for structure.
  struct Case {
    std::string payload;
    std::string want;
  } cases[] = {
      {R"([{"kind":"invoke","id":2,"cmd":"a"},{"kind":"ready"},{"kind":"invoke","id":1,"cmd":"b"}])",
       "invoke2 ready invoke1 "},
      {R"([{"kind":"invoke","id":0,"cmd":"a"},7,{"kind":"resize","width":5,"height":5},{"kind":"invoke","id":3}])",
       "resize refused3 "},
      {R"({"kind":"invoke","id":4,"cmd":"a"})", "invoke4 "},
      {R"([])", ""},
      {R"([{"kind":"invoke","id":5,"cmd":"a"})", "invoke5 "},
      // One call with a lone surrogate and one nested too deep cost only themselves.
      {R"([{"kind":"invoke","id":1,"cmd":"a","args":{"s":"]},\ud83d"}},{"kind":"invoke","id":2,"cmd":"a","args":{"s":"[{\""}},)"
       R"({"kind":"invoke","id":3,"cmd":"a","args":)" +
           nested(300, "1") + R"(},{"kind":"invoke","id":4,"cmd":"a"}])",
       "refused1 invoke2 refused3 invoke4 "},
  };
  for (auto& c : cases) EXPECT_EQ(kinds(c.payload), c.want) << c.payload;
}

TEST(BridgeMessage, DeliveryExpressionsCarryEveryItemInOrderAsJson) {
  // Each item takes three places in one flat array: a reply is id, status and value, an event is
  // 0, name and payload. Call ids start at 1, so a leading 0 marks an event.
  // [2,1,null,0,"tick",1,1,2,"AAE="] therefore reads as a reply to 2, the event tick, and a reply
  // to 1.
  struct Case {
    std::string got, want;
  } cases[] = {
      {reply_expression("__cvr_1", 12, 1, Json({{"a", "x\"y</script>"}})),
       R"(window["__cvr_1"]([12,1,{"a":"x\"y</script>"}]))"},
      {reply_expression("__cvr_1", 3, 0, Json("Command x not found")), R"(window["__cvr_1"]([3,0,"Command x not found"]))"},
      {event_expression("__cvr_1", "deep-link://new-url", Json::array({"corvanta://a"})),
       R"(window["__cvr_1"]([0,"deep-link://new-url",["corvanta://a"]]))"},
      // Several ready at once: one call, items flat and in the order given.
      {delivery_expression(
           "f", reply_item(2, 1, Json(nullptr)) + "," + event_item("tick", Json(1)) + "," + reply_item(1, 2, Json("AAE="))),
       R"(window["f"]([2,1,null,0,"tick",1,1,2,"AAE="]))"},
      {delivery_expression("f", ""), R"(window["f"]([]))"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Invalid UTF-8 from a device name must not throw; it is replaced.
  EXPECT_NO_THROW(reply_expression("f", 1, 1, Json(std::string("\xff\xfe"))));
}

TEST(BridgeScript, NamesAreFreshAndEveryPlaceholderIsFilled) {
  auto a = make_bridge_names("http://localhost:15001");
  auto b = make_bridge_names("http://localhost:15001");
  // The same origin must still give new names and a new secret on each call.
  EXPECT_NE(a.binding, b.binding);
  EXPECT_NE(a.secret, b.secret);
  EXPECT_EQ(a.secret.size(), 64u);
  std::string s = bridge_script(a, {"window.__svc = 1;", ""});
  EXPECT_EQ(s.find('@' + std::string("BINDING@")), std::string::npos);
  // The origin is looked for with its quotes, since it has to arrive in the script as a string
  // literal.
  for (const std::string& part : {a.binding, a.reply, a.secret, std::string("\"http://localhost:15001\""),
                                  std::string("__CORVANTA_HOST__"), std::string("window.__svc = 1;")})
    EXPECT_NE(s.find(part), std::string::npos) << part;
  // Wider than the check for one placeholder above: with no @ left at all, none is unfilled, but
  // the values put in may not contain an @ either.
  EXPECT_EQ(s.find('@'), std::string::npos);
}

// Byte-payload calls on the command socket: a 4-byte head length, the JSON head, the bytes.
TEST(BridgeMessage, BytesInvokeFrames) {
  // The length goes first with its highest byte in front: a head of 300 bytes gives 0, 0, 1, 44.
  // The braces build a string of exactly four characters, zeros included.
  auto frame = [](const std::string& head, const std::string& bytes) {
    std::string f{char(head.size() >> 24), char((head.size() >> 16) & 255), char((head.size() >> 8) & 255),
                  char(head.size() & 255)};
    return f + head + bytes;
  };
  // The length 8 is given because the text starts with a zero byte; the payload must come back
  // byte for byte, although it is not valid UTF-8.
  const std::string bytes("\0\x01\xff rest", 8);
  auto ok = parse_bytes_invoke(frame(R"({"id":9,"cmd":"save_blob","headers":{"X-File-Name":"a%20b","n":2}})", bytes));
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->id, 9);
  EXPECT_EQ(ok->command, "save_blob");
  EXPECT_EQ(ok->headers, (std::map<std::string, std::string>{{"x-file-name", "a%20b"}}));
  EXPECT_EQ(ok->bytes, bytes);
  EXPECT_TRUE(parse_bytes_invoke(frame(R"({"id":1,"cmd":"x"})", "")).ok()) << "empty payload, no headers";

  // The first three are too short: two bytes cannot hold the length, the cut frame has 6 of its 18
  // head bytes, and 0x7f promises 127 where 2 follow. The rest have a full head with bad content.
  // A command that is no text fails outright here, whereas parse_bridge_message answers it with a
  // RejectedInvoke.
  for (const std::string& bad :
       {std::string("\0\0", 2), frame(R"({"id":1,"cmd":"x"})", "").substr(0, 10), std::string("\0\0\0\x7f{}", 6),
        frame("not json", "b"), frame(R"({"cmd":"x"})", "b"), frame(R"({"id":0,"cmd":"x"})", "b"),
        frame(R"({"id":1.5,"cmd":"x"})", "b"), frame(R"({"id":1,"cmd":7})", "b")})
    EXPECT_FALSE(parse_bytes_invoke(bad).ok()) << bad;
}
