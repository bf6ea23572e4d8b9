// The "clipboard-manager" and "opener" services against the real X clipboard (read back with
// xclip) and the desktop's default-handler lookup (a recording handler in the private XDG dirs).
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/services/factories.h"
#include "support/fake_app.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Drives the clipboard and opener services through handle() and checks the outcome from outside
// the service: clipboard text is read back by an xclip child, opened addresses by a script
// registered as default handler. call() submits a command with a recording sink and turns the
// default main context until an answer arrives. read_clipboard() turns the same context, because
// this process owns the selection xclip asks for. OpenerTest has to write its handler files before
// a test opens an address.
shell::RecordingSink::Answer call(shell::Service& service, shell::App& app, const std::string& command, shell::Json body,
                                  shell::CommandScope scope = {}) {
  shell::Invoke inv;
  inv.command = "plugin:" + service.name() + "|" + command;
  inv.body.json = std::move(body);
  inv.scope = std::move(scope);
  auto sink = std::make_shared<shell::RecordingSink>();
  EXPECT_TRUE(service.handle(app, command, inv, shell::Responder(sink)));
  // Serve the main loop until the answer is there (the clipboard answers from it).
  while (!sink->has_answer()) g_main_context_iteration(nullptr, FALSE), std::this_thread::yield();
  return sink->wait();
}

// Runs xclip while this thread keeps serving the selection it owns.
std::string read_clipboard() {
  GSubprocess* p = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, "xclip", "-o", "-selection", "clipboard",
                                    nullptr);
  if (!p) return "<xclip failed>";
  struct Out {
    bool done = false;
    std::string text;
  } out;
  // Has to be asynchronous: xclip gets the text from this very process, so a blocking wait here
  // would leave both sides waiting for each other. The callback writes into out on this stack
  // frame, which stays alive because the loop below ends only once done is set.
  g_subprocess_communicate_utf8_async(
      p, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer user) {
        auto* o = static_cast<Out*>(user);
        char* text = nullptr;
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(src), res, &text, nullptr, nullptr) && text) o->text = text;
        g_free(text);
        // Set on failure too, otherwise the loop would never end; the text then stays empty.
        o->done = true;
      },
      &out);
  while (!out.done) g_main_context_iteration(nullptr, TRUE);
  g_object_unref(p);
  return out.text;
}

TEST(Clipboard, WriteTextIsReadableByOtherPrograms) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  testing::FakeApp app;
  auto service = shell::make_clipboard_service();
  for (std::string text : {"plain", "two\nlines \xE2\x82\xAC", ""}) {
    auto a = call(*service, app, "write_text", {{"text", text}});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(read_clipboard(), text);
  }
  // A wrong argument type still counts as handled, so call() gets an answer, and that answer is an
  // error. An unknown command differs: handle() itself returns false.
  auto bad = call(*service, app, "write_text", {{"text", 5}});
  EXPECT_FALSE(bad.ok);
  shell::Invoke inv;
  EXPECT_FALSE(service->handle(app, "read_text", inv, shell::Responder()));  // reading is not offered
}

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The marker variable matters as much as the directories: SetUp overwrites mimeapps.list,
    // which outside the wrapper could be the developer's own.
    if (!data || !config || !std::getenv("CORVANTA_TEST_ENV_INNER")) GTEST_SKIP() << "run inside tools/with-test-env.sh";
    record_ = fs::path(data) / "opened.txt";
    // The script appends, so lines left by an earlier test would be counted as opened now.
    fs::remove(record_);
    fs::create_directories(fs::path(data) / "applications");
    auto script = fs::path(data) / "record-url.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(fs::path(data) / "applications" / "corvanta-test-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\nNoDisplay=true\n";
    std::ofstream(fs::path(config) / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=corvanta-test-recorder.desktop\n"
           "x-scheme-handler/https=corvanta-test-recorder.desktop\n"
           "x-scheme-handler/mailto=corvanta-test-recorder.desktop\n";
  }

  // Polls up to 200 times at 50 ms, about 10 seconds, and returns as soon as n lines exist. On
  // timeout it returns an empty list, which fails the comparison in the caller.
  std::vector<std::string> opened(size_t n) {
    // The handler runs as its own process; wait (bounded) for it to write.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(record_);
      std::vector<std::string> lines;
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      if (lines.size() >= n) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  fs::path record_;
};

TEST_F(OpenerTest, OpensOnlyAllowedWebAndMailAddresses) {
  testing::FakeApp app;
  auto service = shell::make_opener_service(true);
  shell::CommandScope scope;
  scope.allow = {{{"url", "https://*"}}, {{"url", "http://*"}}, {{"url", "mailto:*"}}, {{"url", "tel:*"}}};
  scope.deny = {{{"url", "https://blocked.example/*"}}};

  const std::pair<std::string, bool> cases[] = {
      {"https://example.com/page?q=1", true}, {"mailto:someone@example.com", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},         {"corvanta://open", false},           {"not a url", false},
      {"https://blocked.example/x", false},
  };
  std::vector<std::string> want;
  for (auto& [url, allowed] : cases) {
    auto a = call(*service, app, "open_url", {{"url", url}}, scope);
    EXPECT_EQ(a.ok, allowed) << url;
    if (!allowed) EXPECT_EQ(a.value, "Not allowed to open url " + url);
    if (allowed) want.push_back(url);
  }
  auto got = opened(want.size());
  // Each address is recorded by its own process, so the order of lines need not follow the order
  // of calls; sorting both sides compares only the contents.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  // Without a scope that allows it, even an https address stays closed.
  EXPECT_FALSE(call(*service, app, "open_url", {{"url", "https://example.com/"}}).ok);
  EXPECT_NE(service->page_script().find("plugin:opener|open_url"), std::string::npos);
  EXPECT_TRUE(shell::make_opener_service(false)->page_script().empty());
}

}  // namespace
}  // namespace corvanta
