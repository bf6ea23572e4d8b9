#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "common/base64.h"
#include "shell/updater/semver.h"
#include "shell/updater/updater.h"
#include "support/fake_app.h"
#include "support/minisign_keys.h"

namespace {

using corvanta::shell::Invoke;
using corvanta::shell::Json;
using corvanta::shell::RecordingSink;
using corvanta::shell::Responder;
using corvanta::testing::read_text;
using corvanta::testing::write_text;

TEST(SemanticVersion, OrdersByPrecedence) {
  using corvanta::shell::updater::compare;
  using corvanta::shell::updater::parse_version;
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"1.3.9", "1.3.9", 0},
      {"1.3.10", "1.3.9", 1},
      {"1.4.0", "1.3.99", 1},
      {"2.0.0", "1.99.99", 1},
      {"v1.3.9", "1.3.9", 0},
      {"1.4.0-beta.1", "1.4.0", -1},
      {"1.4.0-beta.2", "1.4.0-beta.10", -1},
      {"1.4.0-alpha", "1.4.0-alpha.1", -1},
      {"1.4.0-1", "1.4.0-alpha", -1},
      {"1.3.9+build.7", "1.3.9", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b);
    int r = compare(*a, *b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  for (const char* bad : {"1.3", "1.3.x", "01.2.3", "1.2.3-", "", "1.2.3.4"}) EXPECT_FALSE(parse_version(bad)) << bad;
}

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys_.ok() && other_keys_.ok());
    package_ = "#!/bin/sh\necho new corvanta\n" + std::string(300000, 'p');
    write_text(keys_dir_ + "/package", package_);
    signature_ = keys_.sign(keys_dir_ + "/package", "timestamp:1700000000 file:corvanta");
    served_package_ = package_;

    server_.Get("/update.json", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard l(m_);
      r.set_content(feed_.dump(), "application/json");
    });
    server_.Get("/corvanta", [this](const httplib::Request&, httplib::Response& r) {
      ++package_requests_;
      std::lock_guard l(m_);
      r.set_content(served_package_, "application/octet-stream");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    set_feed("1.4.0", corvanta::base64_encode(signature_));

    write_text(app_.paths().executable, "old program");
    ::chmod(app_.paths().executable.c_str(), 0755);
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
    std::filesystem::remove_all(keys_dir_);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void set_feed(const std::string& version, const std::string& signature, const std::string& platform = "linux-x86_64") {
    std::lock_guard l(m_);
    feed_ = {{"version", version},
             {"notes", "Faster sync"},
             {"pub_date", "2024-05-01T10:00:00Z"},
             {"platforms", {{platform, {{"url", base() + "/corvanta"}, {"signature", signature}}}}}};
  }
  corvanta::shell::updater::UpdaterSettings settings() const {
    corvanta::shell::updater::UpdaterSettings s;
    s.endpoints = {base() + "/update.json"};
    s.pubkey = corvanta::base64_encode(keys_.public_key_file());
    s.current_version = "1.3.9";
    s.allow_insecure_transport = true;  // the test server speaks plain http on loopback
    return s;
  }
  RecordingSink::Answer call(corvanta::shell::Service& svc, const std::string& cmd, Json args = Json::object()) {
    Invoke inv;
    inv.command = "plugin:updater|" + cmd;
    inv.body.json = std::move(args);
    auto sink = std::make_shared<RecordingSink>();
    EXPECT_TRUE(svc.handle(app_, cmd, inv, Responder(sink)));
    return sink->wait();
  }
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    for (const auto& dir : {app_.paths().cache_dir + "/updates", app_.root()}) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() != "corvanta") out.push_back(e.path().string());
    }
    return out;
  }

  corvanta::testing::FakeApp app_;
  std::string keys_dir_ = [] {
    char tmpl[] = "/tmp/corvanta-updater-keys-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  corvanta::testing::MinisignKeys keys_{keys_dir_, "release"};
  corvanta::testing::MinisignKeys other_keys_{keys_dir_, "other"};
  std::string package_, signature_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  Json feed_;
  std::string served_package_;
  std::atomic<int> package_requests_{0};
};

TEST_F(Updater, ReportsOnlyNewerVersions) {
  auto svc = corvanta::shell::updater::make_updater_service_with(settings());
  for (const char* v : {"1.3.9", "1.3.8", "v1.3.9"}) {
    SCOPED_TRACE(v);
    set_feed(v, signature_);
    auto a = call(*svc, "check");
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_TRUE(a.value.is_null());
  }
  set_feed("1.4.0", signature_);
  auto a = call(*svc, "check");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["version"], "1.4.0");
  EXPECT_EQ(a.value["currentVersion"], "1.3.9");
  EXPECT_EQ(a.value["date"], "2024-05-01T10:00:00Z");
  EXPECT_EQ(a.value["body"], "Faster sync");
  EXPECT_EQ(a.value["rawJson"]["platforms"]["linux-x86_64"]["url"], base() + "/corvanta");
  EXPECT_TRUE(a.value["rid"].is_number_integer());
}

TEST_F(Updater, InstallsAVerifiedPackageWithProgressThatAddsUp) {
  auto svc = corvanta::shell::updater::make_updater_service_with(settings());
  auto update = call(*svc, "check");
  ASSERT_TRUE(update.ok && update.value.is_object()) << update.value;
  auto done = call(*svc, "download_and_install", {{"rid", update.value["rid"]}, {"onEvent", "update-progress-1"}});
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_TRUE(done.value.is_null());

  auto events = app_.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().payload,
            Json::parse(R"({"event":"Started","data":{"contentLength":)" + std::to_string(package_.size()) + "}}"));
  EXPECT_EQ(events.back().payload, Json::parse(R"({"event":"Finished"})"));
  std::uint64_t sum = 0;
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "update-progress-1");
    EXPECT_EQ(events[i].payload["event"], "Progress");
    sum += events[i].payload["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(sum, package_.size());

  EXPECT_TRUE(read_text(app_.paths().executable) == package_);
  struct stat st {};
  ASSERT_EQ(::stat(app_.paths().executable.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  // The update is used up.
  EXPECT_FALSE(call(*svc, "install", {{"rid", update.value["rid"]}}).ok);
}

TEST_F(Updater, RefusesPackagesThatDoNotVerifyAndDeletesThem) {
  auto edit_comment = [](std::string sig) {
    sig.insert(sig.find("\ntrusted comment: ") + 18, "x");
    return sig;
  };
  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"tampered package", signature_, package_ + "evil", "the package signature is invalid"},
      {"other key", other_keys_.sign(keys_dir_ + "/package", "timestamp:1"), package_,
       "the package was signed with a different key than the configured update key"},
      {"bad trusted comment", edit_comment(signature_), package_, "the signature's trusted comment is invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto svc = corvanta::shell::updater::make_updater_service_with(settings());
    set_feed("1.4.0", corvanta::base64_encode(c.signature));
    {
      std::lock_guard l(m_);
      served_package_ = c.served;
    }
    auto update = call(*svc, "check");
    ASSERT_TRUE(update.ok && update.value.is_object());
    auto a = call(*svc, "download_and_install", {{"rid", update.value["rid"]}, {"onEvent", "p"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, c.error);
    EXPECT_EQ(read_text(app_.paths().executable), "old program");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(Updater, FailedChecksAndDownloadsAnswerWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(corvanta::shell::updater::UpdaterSettings&)> setup;
    std::string check_error;  // empty: the check succeeds and the download is refused
    std::string download_error;
  };
  const std::vector<Case> cases = {
      {"plain http without the development switch", [](auto& s) { s.allow_insecure_transport = false; },
       "refusing to fetch an update over plain http: " + base() + "/update.json", ""},
      {"no entry for this platform", [this](auto&) { set_feed("1.4.0", signature_, "windows-x86_64"); },
       "the update feed has no entry for the platform linux-x86_64", ""},
      {"unreachable endpoint", [](auto& s) { s.endpoints = {"http://127.0.0.1:1/update.json"}; },
       "failed to fetch http://127.0.0.1:1/update.json", ""},
      {"no signing key", [](auto& s) { s.pubkey.clear(); }, "",
       "no update signing key is configured; updates cannot be verified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_feed("1.4.0", signature_);
    auto s = settings();
    c.setup(s);
    auto svc = corvanta::shell::updater::make_updater_service_with(s);
    auto check = call(*svc, "check");
    if (!c.check_error.empty()) {
      EXPECT_FALSE(check.ok);
      EXPECT_EQ(check.value.get<std::string>().substr(0, c.check_error.size()), c.check_error);
      continue;
    }
    ASSERT_TRUE(check.ok && check.value.is_object());
    const int before = package_requests_;
    auto a = call(*svc, "download", {{"rid", check.value["rid"]}, {"onEvent", "p"}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, c.download_error);
    EXPECT_EQ(package_requests_, before);  // nothing fetched that could not be verified
  }
}

}  // namespace
