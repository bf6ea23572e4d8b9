#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "common/body_file.h"
#include "shell/http/body_outlets.h"
#include "shell/services/factories.h"
#include "support/fake_app.h"

namespace {

std::string lower_text(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

using corvanta::shell::CommandScope;
using corvanta::shell::Invoke;
using corvanta::shell::Json;
using corvanta::shell::RecordingSink;
using corvanta::shell::Responder;

// A listening socket nobody serves: a connection to it stays pending, so the test can tell
// whether the bridge connected at all.
class Tripwire {
 public:
  Tripwire() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Without the socket the test would watch a port nobody listens on and prove nothing.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0)
      ADD_FAILURE() << "the tripwire socket could not listen: " << std::strerror(errno);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Tripwire() { ::close(fd_); }
  int port() const { return port_; }
  bool touched() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::string pattern_bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 997) & 0xff);
  return s;
}

class HttpBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
    server_.Get("/big", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= big_.size()) {
          sink.done();
          return true;
        }
        size_t n = std::min<size_t>(100'000, big_.size() - offset);
        return sink.write(big_.data() + offset, n);
      });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        static const std::string piece(64 * 1024, 'x');
        if (!sink.write(piece.data(), piece.size())) {
          endless_stopped_ = true;
          return false;
        }
        return true;
      });
    });
    server_.Get("/chunked-small", [](const httplib::Request&, httplib::Response& r) {
      // The body, then the last chunk in a write of its own, as a streaming server sends them.
      r.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) return sink.write(R"({"id":"u1"})", 11);
        sink.done();
        return true;
      });
    });
    server_.Get("/sized", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(big_.size(), "application/octet-stream",
                             [this](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(big_.data() + offset, std::min<size_t>(length, 100'000));
                             });
    });
    server_.Get("/cut", [this](const httplib::Request&, httplib::Response& r) {
      // Declares the whole length, sends a third of it, then drops the connection.
      r.set_content_provider(big_.size(), "application/octet-stream",
                             [this](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= big_.size() / 3) return false;
                               return sink.write(big_.data() + offset, big_.size() / 3);
                             });
    });
    server_.Get("/held", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock l(m_);
      held_cv_.wait(l, [&] { return release_; });
      r.set_content("late", "text/plain");
    });
    server_.Get("/drip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= drip_.size()) {
          sink.done();
          return true;
        }
        // 1 to 13 bytes at a time, each its own HTTP chunk.
        const size_t n = std::min<size_t>(1 + offset % 13, drip_.size() - offset);
        return sink.write(drip_.data() + offset, n);
      });
    });
    server_.Get("/head-then-hold", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock l(m_);
        held_cv_.wait(l, [&] { return release_; });
        l.unlock();
        // The page gave up before this chunk: once the client has dropped the connection a write
        // fails (the first ones may still be taken while it goes).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!held_write_failed_ && std::chrono::steady_clock::now() < until) {
          held_write_failed_ = !sink.write("late", 4);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        held_done_ = true;
        return false;
      });
    });
    for (int code : {204, 205, 304})
      server_.Get("/status/" + std::to_string(code),
                  [code](const httplib::Request&, httplib::Response& r) { r.status = code; });
    server_.Get("/head", [](const httplib::Request&, httplib::Response& r) { r.set_content("body", "text/plain"); });
    server_.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
      r.set_header("x-method", q.method);
      r.set_header("x-test", q.get_header_value("x-test"));
      r.set_content(q.body, "application/octet-stream");
    });
    server_.Get("/echo", [](const httplib::Request& q, httplib::Response& r) {
      r.set_header("x-method", q.method);
      r.set_content(q.get_header_value("authorization") + "|" + q.body, "text/plain");
    });
    server_.Get("/headers", [](const httplib::Request& q, httplib::Response& r) {
      std::string all;
      for (const auto& [k, v] : q.headers) all += lower_text(k) + "=" + v + "\n";
      r.set_content(all, "text/plain");
    });
    server_.Get("/redirect", [this](const httplib::Request& q, httplib::Response& r) {
      std::string to = q.get_param_value("to");
      r.status = q.has_param("code") ? std::stoi(q.get_param_value("code")) : 302;
      r.set_header("Location", to);
    });
    server_.Post("/redirect", [](const httplib::Request& q, httplib::Response& r) {
      r.status = std::stoi(q.get_param_value("code"));
      r.set_header("Location", q.get_param_value("to"));
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& r) {
      r.status = 302;
      r.set_header("Location", "/loop");
    });
    server_.set_keep_alive_max_count(1);  // so stop() does not wait for idle connections
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only works once the accept loop runs.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scope_.allow.push_back({{"url", base() + "/*"}});
    scope_.allow.push_back({{"url", "http://localhost:" + std::to_string(port_) + "/*"}});
  }
  void TearDown() override {
    {
      std::lock_guard l(m_);
      release_ = true;
    }
    held_cv_.notify_all();
    svc_->shutdown();
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::shared_ptr<RecordingSink> start(const std::string& cmd, Json args) {
    Invoke inv;
    inv.command = "plugin:http|" + cmd;
    inv.body.json = std::move(args);
    inv.scope = scope_;
    auto sink = std::make_shared<RecordingSink>();
    EXPECT_TRUE(svc_->handle(app_, cmd, inv, Responder(sink)));
    return sink;
  }
  static RecordingSink::Answer await(const std::shared_ptr<RecordingSink>& sink) {
    for (int i = 0; i < 2000 && !sink->has_answer(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!sink->has_answer()) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    return sink->wait();
  }
  RecordingSink::Answer call(const std::string& cmd, Json args) { return await(start(cmd, std::move(args))); }

  Json client(const std::string& url, const Json& extra = Json::object()) {
    Json c = {{"method", "GET"},
              {"url", url},
              {"headers", Json::array()},
              {"data", nullptr},
              {"maxRedirections", nullptr},
              {"connectTimeout", nullptr},
              {"proxy", nullptr},
              {"danger", nullptr}};
    c.update(extra);
    return {{"clientConfig", c}};
  }
  // The page's road: fetch under an id of the page's; the answer's head as JSON (the bytes that
  // came with it are kept for read_all), or the rejection text. With `body`, it goes as bytes.
  RecordingSink::Answer send(const std::string& url, const Json& extra = Json::object(),
                             std::optional<std::string> body = std::nullopt) {
    Json config = client(url, extra)["clientConfig"];
    config["rid"] = next_rid_++;
    std::shared_ptr<RecordingSink> sink;
    if (body) {
      Invoke inv;
      inv.command = "plugin:http|fetch";
      inv.body.raw = true;
      inv.body.bytes = std::move(*body);
      inv.headers["x-client-config"] = config.dump();
      inv.scope = scope_;
      sink = std::make_shared<RecordingSink>();
      EXPECT_TRUE(svc_->handle(app_, "fetch", inv, Responder(sink)));
    } else {
      sink = start("fetch", {{"clientConfig", config}});
    }
    auto a = await(sink);
    if (!a.ok) return a;
    EXPECT_TRUE(a.bytes);
    EXPECT_GE(a.raw.size(), 4u);
    if (!a.bytes || a.raw.size() < 4) return a;
    const auto* b = reinterpret_cast<const unsigned char*>(a.raw.data());
    const std::size_t n = (std::size_t(b[0]) << 24) | (std::size_t(b[1]) << 16) | (std::size_t(b[2]) << 8) | b[3];
    EXPECT_LE(4 + n, a.raw.size());
    RecordingSink::Answer head{true, false, Json::parse(a.raw.substr(4, n)), {}};
    first_[config["rid"].get<std::int64_t>()] = {a.raw.substr(4 + n), head.value["end"].get<bool>()};
    return head;
  }
  // fetch + fetch_send, the road of a caller that wants an id before the head.
  RecordingSink::Answer send_in_two_steps(const std::string& url, const Json& extra = Json::object()) {
    auto rid = call("fetch", client(url, extra));
    if (!rid.ok) return rid;
    return call("fetch_send", {{"rid", rid.value}});
  }
  // The whole body: what came with the head, then every read; records each read's size.
  std::string read_all(const Json& response_rid, std::vector<size_t>* chunks = nullptr) {
    std::string body;
    if (auto it = first_.find(response_rid.get<std::int64_t>()); it != first_.end()) {
      body = it->second.first;
      if (it->second.second) return body;
    }
    for (;;) {
      auto a = call("fetch_read_body", {{"rid", response_rid}});
      EXPECT_TRUE(a.ok && a.bytes) << a.value;
      if (!a.ok || a.raw.empty()) return body;
      char flag = a.raw.back();
      EXPECT_TRUE(flag == 0 || flag == 1);
      body.append(a.raw, 0, a.raw.size() - 1);
      if (chunks && a.raw.size() > 1) chunks->push_back(a.raw.size() - 1);
      if (flag != 0) return body;
    }
  }
  static Json header(const Json& response, const std::string& name) {
    for (const auto& h : response["headers"])
      if (h[0] == name) return h[1];
    return nullptr;
  }

  corvanta::testing::FakeApp app_;
  corvanta::shell::ServicePtr svc_ = corvanta::shell::make_http_service();
  CommandScope scope_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string big_ = pattern_bytes(3 * 1024 * 1024 + 17);
  std::atomic<bool> endless_stopped_{false};
  std::mutex m_;
  std::condition_variable held_cv_;
  bool release_ = false;
  std::string drip_ = pattern_bytes(20'000);
  std::atomic<bool> held_write_failed_{false};
  std::atomic<bool> held_done_{false};
  std::int64_t next_rid_ = 0x80000000LL;
  std::map<std::int64_t, std::pair<std::string, bool>> first_;  // page id -> bytes with the head, ended
};

TEST_F(HttpBridge, StreamsTheBodyInChunksEndingWithTheEndFlag) {
  auto res = send(base() + "/big");
  ASSERT_TRUE(res.ok) << res.value;
  EXPECT_EQ(res.value["status"], 200);
  EXPECT_EQ(res.value["statusText"], "OK");
  EXPECT_EQ(res.value["url"], base() + "/big");
  EXPECT_EQ(header(res.value, "content-type"), "application/octet-stream");
  EXPECT_EQ(header(res.value, "transfer-encoding"), "chunked");
  std::vector<size_t> chunks;
  auto body = read_all(res.value["rid"], &chunks);
  EXPECT_TRUE(body == big_) << body.size() << " bytes";
  for (size_t c : chunks) EXPECT_LE(c, 1u << 20);
  // The finished body is forgotten.
  EXPECT_FALSE(call("fetch_read_body", {{"rid", res.value["rid"]}}).ok);
}

// Whatever its framing, a small answer comes whole with its head: no second trip for the end.
TEST_F(HttpBridge, SmallAnswersComeWholeWithTheirHead) {
  for (const char* path : {"/ok", "/chunked-small"}) {
    SCOPED_TRACE(path);
    auto res = send(base() + path);
    ASSERT_TRUE(res.ok) << res.value;
    EXPECT_TRUE(res.value["end"].get<bool>());
    EXPECT_FALSE(res.value.contains("stream"));
    EXPECT_EQ(first_[res.value["rid"].get<std::int64_t>()].first, std::string(path) == "/ok" ? "ok" : R"({"id":"u1"})");
  }
  // The answer to HEAD declares a large body but carries none.
  auto head = send(base() + "/sized", {{"method", "HEAD"}});
  ASSERT_TRUE(head.ok) << head.value;
  EXPECT_EQ(header(head.value, "content-length"), std::to_string(big_.size()));
  EXPECT_TRUE(head.value["end"].get<bool>());
  EXPECT_FALSE(head.value.contains("stream"));
}

// A body declared large is named by a one-time token instead; taken by it, the body comes whole,
// with its length, and the request is forgotten. A token serves once; a body that nobody takes by
// its token is still there for the reads. (One without a length is named only when enough of it
// is already there when the head goes, which depends on timing, so it is not checked here.)
TEST_F(HttpBridge, LargeBodiesAreNamedForOneLoopbackRead) {
  {
    auto res = send(base() + "/sized");
    ASSERT_TRUE(res.ok) << res.value;
    ASSERT_TRUE(res.value.contains("stream"));
    const std::string token = res.value["stream"];
    EXPECT_EQ(token.size(), 64u);
    const auto& first = first_[res.value["rid"].get<std::int64_t>()];
    EXPECT_EQ(first.first, "") << "none of it comes with the head";
    auto body = corvanta::shell::http::body_outlets().take(token);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->length, std::optional<std::uint64_t>(big_.size()));
    EXPECT_FALSE(corvanta::shell::http::body_outlets().take(token)) << "a token serves once";
    std::string got;
    for (;;) {
      auto piece = body->next();
      ASSERT_FALSE(piece.failed);
      got += piece.bytes;
      if (piece.end) break;
    }
    EXPECT_TRUE(got == big_) << got.size() << " bytes";
    EXPECT_FALSE(call("fetch_read_body", {{"rid", res.value["rid"]}}).ok) << "the finished body is forgotten";
  }
  // Cut short by the server: the loopback body fails after what came, and the reads tell why.
  auto cut = send(base() + "/cut");
  ASSERT_TRUE(cut.ok) << cut.value;
  auto body = corvanta::shell::http::body_outlets().take(cut.value["stream"]);
  ASSERT_TRUE(body);
  std::size_t got = 0;
  for (;;) {
    auto piece = body->next();
    got += piece.bytes.size();
    ASSERT_FALSE(piece.end) << "a body cut short never ends cleanly";
    if (piece.failed) break;
  }
  EXPECT_EQ(got, big_.size() / 3);
  auto why = call("fetch_read_body", {{"rid", cut.value["rid"]}});
  EXPECT_FALSE(why.ok);
  EXPECT_THAT(why.value.get<std::string>(), ::testing::HasSubstr("remaining"));

  auto res = send(base() + "/big");
  ASSERT_TRUE(res.ok) << res.value;
  EXPECT_TRUE(read_all(res.value["rid"]) == big_);
  EXPECT_FALSE(corvanta::shell::http::body_outlets().take("0123")) << "an unknown token names nothing";
}

TEST_F(HttpBridge, ResponsesWithoutBodyAnswerOnlyTheHead) {
  struct Case {
    std::string path;
    std::string method;
    int status;
    const char* text;
  };
  const std::vector<Case> cases = {{"/status/204", "GET", 204, "No Content"},
                                   {"/status/205", "GET", 205, "Reset Content"},
                                   {"/status/304", "GET", 304, "Not Modified"},
                                   {"/head", "HEAD", 200, "OK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = send(base() + c.path, {{"method", c.method}});
    ASSERT_TRUE(res.ok) << res.value;
    EXPECT_EQ(res.value["status"], c.status);
    EXPECT_EQ(res.value["statusText"], c.text);
    if (c.method == "HEAD") EXPECT_EQ(read_all(res.value["rid"]), "");
  }
}

TEST_F(HttpBridge, CancellingStopsTheTransfer) {
  // Mid-body: the server sees its writes fail once the body is cancelled.
  auto res = send(base() + "/endless");
  ASSERT_TRUE(res.ok);
  auto first = call("fetch_read_body", {{"rid", res.value["rid"]}});
  ASSERT_TRUE(first.ok && first.bytes);
  EXPECT_EQ(first.raw.back(), 0);
  EXPECT_TRUE(call("fetch_cancel_body", {{"rid", res.value["rid"]}}).ok);
  EXPECT_FALSE(call("fetch_read_body", {{"rid", res.value["rid"]}}).ok);
  for (int i = 0; i < 2000 && !endless_stopped_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(endless_stopped_);

  // Before the head: the waiting fetch_send is answered at once.
  auto rid = call("fetch", client(base() + "/held"));
  ASSERT_TRUE(rid.ok);
  auto pending = start("fetch_send", {{"rid", rid.value}});
  EXPECT_TRUE(call("fetch_cancel", {{"rid", rid.value}}).ok);
  auto cancelled = await(pending);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(cancelled.value, "Request cancelled");
}

// The page's one-message request: the body goes as bytes, the answer carries the head and the
// first bytes (a small body whole, with its end), the rest comes by reads under the page's id.
TEST_F(HttpBridge, OneMessageRequestCarriesBinaryBodiesBothWays) {
  std::string every_byte;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<char>(round == 1 ? 255 - i : i));
  auto res = send(base() + "/echo", {{"method", "POST"}}, every_byte);
  ASSERT_TRUE(res.ok) << res.value;
  EXPECT_EQ(res.value["status"], 200);
  EXPECT_EQ(header(res.value, "x-method"), "POST");
  EXPECT_TRUE(res.value["end"].get<bool>()) << "a small body comes whole with its head";
  EXPECT_TRUE(read_all(res.value["rid"]) == every_byte);
  EXPECT_FALSE(call("fetch_read_body", {{"rid", res.value["rid"]}}).ok) << "an ended body is forgotten";

  // A large body kept on disk is read from its file as it goes out.
  auto file = corvanta::BodyFile::create();
  ASSERT_TRUE(file);
  const std::string large = pattern_bytes(5 * 1024 * 1024 + 3);
  ASSERT_TRUE((*file)->append(large));
  Json config = client(
      base() + "/echo",
      {{"method", "POST"},
       {"headers", Json::array({Json::array({"content-type", "application/octet-stream"})})}})["clientConfig"];
  config["rid"] = next_rid_++;
  Invoke inv;
  inv.command = "plugin:http|fetch";
  inv.body.raw = true;
  inv.body.file = *file;
  inv.headers["x-client-config"] = config.dump();
  inv.scope = scope_;
  auto sink = std::make_shared<RecordingSink>();
  ASSERT_TRUE(svc_->handle(app_, "fetch", inv, Responder(sink)));
  auto answer = await(sink);
  ASSERT_TRUE(answer.ok && answer.bytes) << answer.value;
  const auto* b = reinterpret_cast<const unsigned char*>(answer.raw.data());
  const std::size_t n = (std::size_t(b[0]) << 24) | (std::size_t(b[1]) << 16) | (std::size_t(b[2]) << 8) | b[3];
  Json head = Json::parse(answer.raw.substr(4, n));
  first_[config["rid"].get<std::int64_t>()] = {answer.raw.substr(4 + n), head["end"].get<bool>()};
  EXPECT_EQ(head["status"], 200);
  EXPECT_FALSE(head["end"].get<bool>()) << "5 MB do not fit one answer";
  const std::string echoed = read_all(config["rid"]);
  EXPECT_EQ(echoed.size(), large.size());
  EXPECT_TRUE(echoed == large);

  // The page's id is its own: taken twice, or below the page's range, it is refused.
  const Json taken = client(base() + "/held", {{"rid", next_rid_}});
  auto pending = start("fetch", taken);
  auto twice = call("fetch", taken);
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.value, "resource id " + std::to_string(next_rid_) + " is in use");
  EXPECT_TRUE(call("fetch_cancel", {{"rid", next_rid_}}).ok);
  EXPECT_EQ(await(pending).value, "Request cancelled");
  auto low = call("fetch", client(base() + "/ok", {{"rid", 7}}));
  EXPECT_EQ(low.value, "invalid args for command fetch: rid must be a page resource id");
}

TEST_F(HttpBridge, BodyInManySmallChunksArrivesWhole) {
  for (const bool one_message : {true, false}) {
    SCOPED_TRACE(one_message ? "one message" : "two steps");
    auto res = one_message ? send(base() + "/drip") : send_in_two_steps(base() + "/drip");
    ASSERT_TRUE(res.ok) << res.value;
    EXPECT_EQ(header(res.value, "transfer-encoding"), "chunked");
    EXPECT_TRUE(read_all(res.value["rid"]) == drip_);
  }
}

TEST_F(HttpBridge, CancellingBetweenTheHeadAndTheFirstChunkStopsTheTransfer) {
  auto res = send(base() + "/head-then-hold");
  ASSERT_TRUE(res.ok) << res.value;
  EXPECT_EQ(res.value["status"], 200);
  EXPECT_FALSE(res.value["end"].get<bool>());
  EXPECT_EQ(first_[res.value["rid"].get<std::int64_t>()].first, "");
  // A read waits for the first chunk; the page gives up meanwhile.
  auto read = start("fetch_read_body", {{"rid", res.value["rid"]}});
  EXPECT_FALSE(read->has_answer());
  EXPECT_TRUE(call("fetch_cancel_body", {{"rid", res.value["rid"]}}).ok);
  auto r = await(read);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Request cancelled");
  EXPECT_FALSE(call("fetch_read_body", {{"rid", res.value["rid"]}}).ok);
  {
    std::lock_guard l(m_);
    release_ = true;
  }
  held_cv_.notify_all();
  for (int i = 0; i < 2000 && !held_done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(held_write_failed_) << "the transfer went on after the cancel";
}

TEST_F(HttpBridge, RefusedTargetsNeverConnect) {
  Tripwire other;
  const std::string other_port = std::to_string(other.port());
  struct Case {
    std::string url;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + other_port + "/api?token=secret",
       "url not allowed on the configured scope: http://127.0.0.1:" + other_port + "/api"},
      {"https://127.0.0.1:" + other_port + "/x",
       "url not allowed on the configured scope: https://127.0.0.1:" + other_port + "/x"},
      {"ftp://127.0.0.1:" + other_port + "/x", "url scheme not supported: ftp (only http and https)"},
      {"file:///etc/passwd", "url scheme not supported: file (only http and https)"},
      {"not a url", "invalid url: not a url"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto a = call("fetch", client(c.url));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, c.error);
  }
  EXPECT_FALSE(other.touched());
}

TEST_F(HttpBridge, RedirectsAreFollowedOnlyWithinTheScope) {
  Tripwire other;
  const std::string off = "http://127.0.0.1:" + std::to_string(other.port()) + "/stolen";
  struct Case {
    std::string name;
    std::string url;
    Json extra;
    int status;  // 0: refused
    std::string final_url_or_error;
  };
  const std::vector<Case> cases = {
      {"relative", base() + "/redirect?to=/ok", Json::object(), 200, base() + "/ok"},
      {"absolute 307", base() + "/redirect?code=307&to=" + base() + "/ok", Json::object(), 200, base() + "/ok"},
      {"not followed when disabled",
       base() + "/redirect?to=/ok",
       {{"maxRedirections", 0}},
       302,
       base() + "/redirect?to=/ok"},
      {"off scope", base() + "/redirect?to=" + off, Json::object(), 0,
       "redirect refused: url not allowed on the configured scope: " + off},
      {"to ftp", base() + "/redirect?to=ftp://127.0.0.1/x", Json::object(), 0,
       "redirect refused: url scheme not supported: ftp (only http and https)"},
      {"loop", base() + "/loop", {{"maxRedirections", 3}}, 0, "redirect refused: too many redirects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = send(c.url, c.extra);
    if (c.status == 0) {
      EXPECT_FALSE(res.ok);
      EXPECT_EQ(res.value, c.final_url_or_error);
      continue;
    }
    ASSERT_TRUE(res.ok) << res.value;
    EXPECT_EQ(res.value["status"], c.status);
    EXPECT_EQ(res.value["url"], c.final_url_or_error);
    read_all(res.value["rid"]);
  }
  EXPECT_FALSE(other.touched());
}

TEST_F(HttpBridge, SendsMethodHeadersAndBytesAndAdjustsThemOnRedirect) {
  Json bytes = Json::array();
  std::string expected;
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(i);
    expected.push_back(static_cast<char>(i));
  }
  auto res = send(base() + "/echo",
                  {{"method", "POST"}, {"data", bytes}, {"headers", Json::array({Json::array({"x-test", "yes"})})}});
  ASSERT_TRUE(res.ok) << res.value;
  EXPECT_EQ(header(res.value, "x-method"), "POST");
  EXPECT_EQ(header(res.value, "x-test"), "yes");
  EXPECT_TRUE(read_all(res.value["rid"]) == expected);

  // 303 after a POST continues as a GET without the body; a hop to another origin (localhost
  // instead of 127.0.0.1) loses the credentials.
  const std::string other_origin = "http://localhost:" + std::to_string(port_) + "/echo";
  struct Case {
    std::string to;
    std::string body;
  };
  for (const auto& c : std::vector<Case>{{"/echo", "Bearer t|"}, {other_origin, "|"}}) {
    SCOPED_TRACE(c.to);
    auto r = send(
        base() + "/redirect?code=303&to=" + c.to,
        {{"method", "POST"}, {"data", {1, 2, 3}}, {"headers", Json::array({Json::array({"authorization", "Bearer t"})})}});
    ASSERT_TRUE(r.ok) << r.value;
    EXPECT_EQ(header(r.value, "x-method"), "GET");
    EXPECT_EQ(read_all(r.value["rid"]), c.body);
  }
}

TEST_F(HttpBridge, HeadersABrowserForbidsArePageChosenNever) {
  struct Case {
    const char* name;
    const char* value;
    bool forwarded;
  };
  const std::vector<Case> cases = {
      {"Host", "evil.example", false},
      {"Connection", "upgrade", false},
      {"Upgrade", "websocket", false},
      {"Keep-Alive", "timeout=5", false},
      {"TE", "trailers", false},
      {"Trailer", "x", false},
      {"Cookie2", "a=b", false},
      {"Via", "1.1 proxy", false},
      {"Date", "Tue, 1 Jan 2030 00:00:00 GMT", false},
      {"Origin", "https://evil.example", false},
      {"Referer", "https://evil.example/", false},
      {"Proxy-Authorization", "Basic eDp5", false},
      {"Sec-Fetch-Site", "same-origin", false},
      {"Accept-Encoding", "br", false},
      {"X-HTTP-Method-Override", "GET, TRACE", false},
      {"X-HTTP-Method-Override", "PATCH", true},
      {"Authorization", "Bearer t", true},
      {"X-Keep", "yes", true},
  };
  Json headers = Json::array();
  for (const auto& c : cases) headers.push_back(Json::array({c.name, c.value}));
  auto res = send(base() + "/headers", {{"headers", headers}});
  ASSERT_TRUE(res.ok) << res.value;
  const std::string seen = read_all(res.value["rid"]);
  EXPECT_NE(seen.find("host=127.0.0.1:" + std::to_string(port_) + "\n"), std::string::npos) << seen;
  for (const auto& c : cases) {
    const std::string line = lower_text(c.name) + "=" + c.value + "\n";
    EXPECT_EQ(seen.find(line) != std::string::npos, c.forwarded) << line << seen;
  }
}

TEST_F(HttpBridge, ErrorTextsShowNoUserInfoOrQuery) {
  for (const std::string url : {"http://ada:s3cret@evil.example/x?token=1", "http://ada:s3cret@127.0.0.1:1/y#f"}) {
    SCOPED_TRACE(url);
    auto a = call("fetch", client(url));
    EXPECT_FALSE(a.ok);
    const std::string text = a.value.get<std::string>();
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(text.find("ada"), std::string::npos) << text;
    EXPECT_EQ(text.find("token"), std::string::npos) << text;
  }
  auto redirected = send(base() + "/redirect?to=http://ada:s3cret@evil.example/z");
  EXPECT_FALSE(redirected.ok);
  EXPECT_EQ(redirected.value, "redirect refused: url not allowed on the configured scope: http://evil.example/z");
}

TEST_F(HttpBridge, MalformedCallsAreRejected) {
  struct Case {
    std::string cmd;
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"fetch", Json::object(), "command fetch missing required key clientConfig"},
      {"fetch", client(base() + "/ok", {{"proxy", {{"all", "http://evil:8080"}}}}),
       "proxy settings are not supported: requests go directly to the allowed hosts"},
      {"fetch", client(base() + "/ok", {{"headers", Json::array({Json::array({"x-a", "1\r\nInjected: yes"})})}}),
       "invalid header value for x-a"},
      {"fetch", client(base() + "/ok", {{"headers", Json::array({Json::array({"bad name", "1"})})}}),
       "invalid header name: bad name"},
      {"fetch", client(base() + "/ok", {{"data", {1, 256}}}),
       "invalid args for command fetch: data must be a list of byte values"},
      {"fetch", client(base() + "/ok", {{"method", "GET /x HTTP/1.1"}}), "invalid HTTP method"},
      {"fetch_send", {{"rid", 999999}}, "resource id 999999 is invalid"},
      {"fetch_read_body", Json::object(), "command fetch_read_body missing required key rid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd + " " + c.args.dump());
    auto a = call(c.cmd, c.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, c.error);
  }
}

}  // namespace
