// The asset server on a real loopback port, fetched over HTTP like the window fetches it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "config/profile.h"
#include "shell/asset_hooks.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"
#include "lib/csp.h"
#include "lib/port.h"
#include "lib/ws_frame.h"

namespace corvanta::lib {
namespace {

using shell::asset_hooks;
using shell::RawRequest;
using shell::RawResponse;
using shell::SocketLink;

// The path starts with "/" and is appended to the directory as it is. A file that cannot be opened
// reads as an empty string, which then shows up as a difference in content.
std::string read_dist(std::string_view path) {
  std::ifstream in(std::string(CORVANTA_DIST_DIR) + std::string(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Encodes byte by byte and leaves slashes alone, so a table path becomes a request path: "/a b"
// gives "/a%20b", and a two-byte UTF-8 character gives two escapes.
std::string url_path(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-_.~@").find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating NUL.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A plain HTTP/1.1 client for these tests: the boot page's policy lists a hash per script, a
// header line longer than the 8 KB that the packaged client library takes (browsers take far more).
struct SimpleResponse {
  // Stays 0 until a status line has been read; send() reports such an answer as no result.
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-case
  std::string body;
  // A missing header and an empty one both give "", so tests that care about presence use
  // has_header().
  std::string get_header_value(const std::string& name) const {
    auto it = headers.find(lower_name(name));
    return it == headers.end() ? std::string() : it->second;
  }
  bool has_header(const std::string& name) const { return headers.count(lower_name(name)) > 0; }
  // The cast matters because tolower is undefined for negative char values.
  static std::string lower_name(std::string n) {
    for (auto& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return n;
  }
};
using SimpleResult = std::optional<SimpleResponse>;
using SimpleHeaders = std::vector<std::pair<std::string, std::string>>;

class SimpleClient {
 public:
  SimpleClient(int port, std::string host) : port_(port), host_(std::move(host)) {}
  // Whole seconds only; the second argument is ignored.
  void set_read_timeout(int seconds, int) { read_timeout_s_ = seconds; }
  void set_connection_timeout(int, int) {}  // loopback connects at once
  SimpleResult Get(const std::string& path, const SimpleHeaders& headers = {}) { return send("GET", path, headers, "", ""); }
  SimpleResult Post(const std::string& path, const std::string& body, const std::string& type) {
    return send("POST", path, {}, body, type);
  }
  SimpleResult Post(const std::string& path, const SimpleHeaders& headers, const std::string& body,
                    const std::string& type) {
    return send("POST", path, headers, body, type);
  }

 private:
  // Writes the request, then reads until the body is complete, the server closes or a read times
  // out. No result means that no connection, no complete head or no usable status was obtained. A
  // body that breaks off is still returned, as far as it came.
  SimpleResult send(const std::string& method, const std::string& path, const SimpleHeaders& headers,
                    const std::string& body, const std::string& type) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // Limits a single recv, not the whole exchange, so a server that keeps sending can take longer
    // than this.
    timeval tv{read_timeout_s_, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: " + host_ + "\r\nConnection: close\r\n";
    for (auto& [k, v] : headers) req += k + ": " + v + "\r\n";
    if (method == "POST") req += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    // send() may take only part of a large request, so the rest is offered again. MSG_NOSIGNAL
    // makes a connection closed by the server an error here instead of a SIGPIPE that would end
    // the test program.
    for (std::size_t off = 0; off < req.size();) {
      ssize_t n = ::send(fd, req.data() + off, req.size() - off, MSG_NOSIGNAL);
      if (n <= 0) {
        ::close(fd);
        return std::nullopt;
      }
      off += std::size_t(n);
    }
    std::string in;
    SimpleResponse r;
    // For both, npos means "not known yet". If want is still npos after the head, the body lasts
    // until the connection ends.
    std::size_t head_end = std::string::npos, want = std::string::npos;
    char buf[65536];
    for (;;) {
      // The 4 is the blank line "\r\n\r\n" between head and body. With a head of 100 bytes and a
      // length of 6, reading stops at 110 bytes.
      if (head_end != std::string::npos && want != std::string::npos && in.size() >= head_end + 4 + want) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, std::size_t(n));
      // Searches the whole buffer again after each read, so a separator split over two reads is
      // found.
      if (head_end == std::string::npos && (head_end = in.find("\r\n\r\n")) != std::string::npos) {
        std::istringstream head(in.substr(0, head_end));
        std::string line;
        std::getline(head, line);
        // "HTTP/1.1 200" has 12 characters, and the code starts at offset 9.
        if (line.size() < 12) break;
        r.status = static_cast<int>(std::strtol(line.c_str() + 9, nullptr, 10));
        while (std::getline(head, line)) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          auto colon = line.find(':');
          if (colon == std::string::npos) continue;
          std::string v = line.substr(colon + 1);
          while (!v.empty() && v.front() == ' ') v.erase(0, 1);
          // When a name is repeated, the last value wins.
          r.headers[SimpleResponse::lower_name(line.substr(0, colon))] = v;
        }
        auto cl = r.headers.find("content-length");
        want = cl == r.headers.end() ? std::string::npos : std::stoull(cl->second);
        // These answers have no body whatever their headers say; waiting for one would last until
        // the connection ends.
        if (method == "HEAD" || r.status == 204 || r.status == 304) want = 0;
      }
    }
    ::close(fd);
    if (head_end == std::string::npos || r.status == 0) return std::nullopt;
    r.body = in.substr(head_end + 4, want == std::string::npos ? std::string::npos : want);
    return r;
  }
  int port_;
  std::string host_;
  int read_timeout_s_ = 20;
};

// Runs a real server on a free loopback port with the embedded files and the profile's policy. The
// hooks are process-wide, so a test sets those it needs and TearDown resets them.
class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto port = pick_unused_port();
    ASSERT_TRUE(port.ok()) << port.error();
    auto s = AssetServer::bind(*port);
    ASSERT_TRUE(s.ok()) << s.error();
    server = *s;
    assets = make_table_asset_provider(embedded_asset_table());
    policy = build_csp(config::profile());
    ASSERT_TRUE(server->start(assets, policy).ok());
    // The port is part of the name because the server compares the whole Host header.
    host = "localhost:" + std::to_string(server->port());
  }
  void TearDown() override {
    // The server stops before the hooks go. Clearing them keeps lambdas that captured one test's
    // locals from being called in the next.
    if (server) server->stop();
    asset_hooks() = {};
  }
  SimpleClient client(const std::string& host_header = "") {
    return SimpleClient(server->port(), host_header.empty() ? "127.0.0.1:" + std::to_string(server->port()) : host_header);
  }

  std::shared_ptr<AssetServer> server;
  std::shared_ptr<shell::AssetProvider> assets;
  std::string policy;
  std::string host;
};

// Fetches each embedded file and compares it with the copy in dist/. Pages and other files are
// checked differently: a page changes with its nonce and so has no validator, while other files
// must support conditional requests.
TEST_F(AssetServerTest, ServesEveryEmbeddedFileAsInDist) {
  auto c = client(host);
  std::size_t files = 0;
  // Content seen so far, kept so that two files with the same bytes may share a validator.
  std::set<std::string> tags, duplicate_content;
  assets->for_each([&](std::string_view path, std::string_view) {
    ++files;
    auto res = c.Get(url_path(path).c_str(), {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << path;
    // Sent as decoded bytes, never re-compressed on the way.
    EXPECT_FALSE(res->has_header("Content-Encoding")) << path;
    std::string want = read_dist(path);
    if (path.ends_with(".html")) {
      std::string csp = res->get_header_value("Content-Security-Policy");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(csp, m, std::regex("'nonce-([0-9]+)'"))) << csp;
      // The page in dist/ holds a placeholder where the served one has its nonce. Putting the
      // nonce from the header in its place makes the comparison below prove that header and body
      // agree. One occurrence is replaced, so a second placeholder in the file would make the
      // comparison fail.
      std::size_t at = want.find(kStyleNonceToken);
      ASSERT_NE(at, std::string::npos);
      want.replace(at, kStyleNonceToken.size(), m[1].str());
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/html");
      // A page carries a fresh nonce each time: no validator, and a conditional request gets it whole.
      EXPECT_FALSE(res->has_header("ETag")) << path;
      // "*" matches any existing file, so a server that honoured it for pages would answer 304
      // here.
      auto again = c.Get(url_path(path).c_str(), {{"If-None-Match", "*"}});
      ASSERT_TRUE(again) << path;
      EXPECT_EQ(again->status, 200) << path;
      EXPECT_FALSE(again->body.empty()) << path;
    } else {
      EXPECT_FALSE(res->has_header("Content-Security-Policy")) << path;
      // The window holds a file it has seen and asks again with its validator: a match answers
      // 304 with nothing to decode or send, anything else the whole file.
      std::string tag = res->get_header_value("ETag");
      // 32 characters and the two quotes around them.
      EXPECT_EQ(tag.size(), 34u) << path;
      // insert() fails for a tag seen before, which is accepted only if an earlier file had the
      // same content. The content is added afterwards, so a file cannot excuse itself.
      EXPECT_TRUE(tags.insert(tag).second || duplicate_content.count(want)) << path << " shares its validator";
      duplicate_content.insert(want);
      auto same = c.Get(url_path(path).c_str(), {{"If-None-Match", tag}});
      ASSERT_TRUE(same) << path;
      EXPECT_EQ(same->status, 304) << path;
      EXPECT_TRUE(same->body.empty()) << path;
      EXPECT_EQ(same->get_header_value("ETag"), tag) << path;
      EXPECT_EQ(same->get_header_value("Cache-Control"), "no-cache") << path;
      EXPECT_FALSE(same->has_header("Content-Length")) << path;
      // A list with a strong and a weak validator, neither of which belongs to the file; the
      // server has to read past the first entry and still send everything.
      auto other = c.Get(url_path(path).c_str(), {{"If-None-Match", "\"0\", W/\"1\""}});
      ASSERT_TRUE(other) << path;
      EXPECT_EQ(other->status, 200) << path;
      EXPECT_TRUE(other->body == want) << path;
    }
    EXPECT_EQ(res->body.size(), want.size()) << path;
    // Compared inside EXPECT_TRUE so that a difference does not print two whole files.
    EXPECT_TRUE(res->body == want) << path;
  });
  EXPECT_EQ(files, embedded_asset_table().entries.size());
  std::size_t on_disk = 0;
  // Adds 1 for a regular file and 0 for a directory. The earlier comparison with the table shows
  // that for_each visits everything; this one shows that the table still matches the disk.
  for (const auto& e : std::filesystem::recursive_directory_iterator(CORVANTA_DIST_DIR)) on_disk += e.is_regular_file();
  EXPECT_EQ(files, on_disk) << "dist/ changed since the build";
}

// "/" and a path that names no file both get the boot page, and the two answers must carry
// different nonces. The nonce in the body has to equal the one in the header, or the browser would
// refuse the page's styles.
TEST_F(AssetServerTest, BootPageGetsAFreshNonceAndTheScriptHashes) {
  auto c = client(host);
  auto a = c.Get("/");
  auto b = c.Get("/some/deep/link?x=1");
  ASSERT_TRUE(a && b);
  std::string ca = a->get_header_value("Content-Security-Policy"), cb = b->get_header_value("Content-Security-Policy");
  std::smatch ma, mb;
  ASSERT_TRUE(std::regex_search(ca, ma, std::regex("'nonce-([0-9]+)'")));
  ASSERT_TRUE(std::regex_search(cb, mb, std::regex("'nonce-([0-9]+)'")));
  EXPECT_NE(ma[1].str(), mb[1].str());
  EXPECT_THAT(a->body, ::testing::HasSubstr("nonce=\"" + ma[1].str() + "\""));
  // The policy of "/" must list the script hashes kept for /index.html, the file behind it.
  for (const auto& h : assets->csp_hashes("/index.html")) EXPECT_THAT(ca, ::testing::HasSubstr(h.source));
}

// The same connection target is used throughout and only the Host header differs. Name and port
// must both match, with the name compared regardless of case: "localhost" without a port is
// refused, and so is the next port up.
TEST_F(AssetServerTest, HostMustBeThisServer) {
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"localhost:" + std::to_string(server->port()), 200},
      {"127.0.0.1:" + std::to_string(server->port()), 200},
      {"LOCALHOST:" + std::to_string(server->port()), 200},
      {"evil.example:" + std::to_string(server->port()), 403},
      {"localhost", 403},
      {"localhost:" + std::to_string(server->port() + 1), 403},
      {"localhost.evil.example:" + std::to_string(server->port()), 403},
  };
  for (const auto& c : cases) {
    auto res = client(c.host).Get("/");
    ASSERT_TRUE(res) << c.host;
    EXPECT_EQ(res->status, c.status) << c.host;
    // A refusal must not carry the page along with its 403.
    if (c.status != 200) EXPECT_EQ(res->body.find("<html"), std::string::npos);
  }
}

// Follows a raw-body command from the request to the hook and then counts calls of the HTML gate.
// Without a hook the endpoint answers 404.
TEST_F(AssetServerTest, RawCommandEndpointAndHtmlGate) {
  auto c = client(host);
  auto none = c.Post("/__ipc/save_blob", "abc", "application/octet-stream");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);

  // Written on the server's side. The answer is made from the hook's return value, so once Post()
  // has returned the copy is complete and can be read here.
  RawRequest seen;
  asset_hooks().ipc = [&](const RawRequest& r) {
    seen = r;
    return RawResponse{200, "application/json", R"({"ok":true,"value":null})"};
  };
  int gates = 0;
  asset_hooks().html_gate = [&] { ++gates; };
  // 1 MiB, which takes many reads to arrive.
  std::string body(1 << 20, 'x');
  // Header values reach the hook percent-decoded once (the server decodes them), so callers send
  // each value encoded once more; "a%2520b.txt" arrives as the caller's "a%20b.txt".
  auto res = c.Post("/__ipc/save_blob?q=1", {{"X-File-Name", "a%2520b.txt"}}, body, "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"ok":true,"value":null})");
  EXPECT_EQ(seen.method, "POST");
  // The path reaches the hook without its query "?q=1".
  EXPECT_EQ(seen.path, "/__ipc/save_blob");
  EXPECT_EQ(seen.headers["x-file-name"], "a%20b.txt");
  // The body reaches the hook on disk, never as one block of memory.
  EXPECT_TRUE(seen.body.empty());
  ASSERT_TRUE(seen.body_file);
  ASSERT_EQ(seen.body_file->size(), body.size());
  std::string back(body.size(), '\0');
  // pread takes its own offset, so the check does not depend on where the writer left the file
  // position.
  ASSERT_EQ(::pread(seen.body_file->fd(), back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_TRUE(back == body);
  // Command requests do not run the gate.
  EXPECT_EQ(gates, 0);

  // The client sends ".." unchanged, so the server has to resolve it. The result is a page, and
  // the gate runs once; the script fetched below must leave the count at 1.
  ASSERT_TRUE(c.Get("/assets/../index.html"));
  EXPECT_EQ(gates, 1);
  std::string script;
  assets->for_each([&](std::string_view p, std::string_view) {
    if (script.empty() && p.ends_with(".js")) script = p;
  });
  ASSERT_TRUE(c.Get(url_path(script).c_str()));
  EXPECT_EQ(gates, 1);
}

// Returns a connected socket that the caller must close, or -1. It has no read timeout: a recv
// waits until the server sends something or closes.
int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Stalled and idle clients each hold only their own connection. The window's request must be
// answered while they wait (the server's read time-out, 5 s, is well beyond the client's 2 s).
TEST_F(AssetServerTest, StalledClientsDoNotHoldOthers) {
  std::vector<int> stalled;
  // Twelve connections send nothing and twelve stop in the middle of a header name, so the server
  // waits on both kinds at once.
  for (int i = 0; i < 24; ++i) {
    int fd = connect_to(server->port());
    ASSERT_GE(fd, 0);
    if (i % 2) {
      std::string half = "GET / HTTP/1.1\r\nHo";
      ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    }
    stalled.push_back(fd);
  }
  auto c = client(host);
  c.set_connection_timeout(2, 0);
  c.set_read_timeout(2, 0);
  auto res = c.Get("/index.html");
  // A server that dealt with the stalled clients first would run into the client's timeout, and
  // there would be no result.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  for (int fd : stalled) ::close(fd);
}

// Sends a raw request head and returns the status line of the answer.
std::string status_line(std::uint16_t port, const std::string& head) {
  // Reads up to the first line break, or to the end if the connection closes sooner, in which case
  // the result may be empty. "no connection" matches no expected status, so a failed connect shows
  // in the comparison.
  int fd = connect_to(port);
  if (fd < 0) return "no connection";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  ssize_t n;
  while (got.find("\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, std::size_t(n));
  ::close(fd);
  return got.substr(0, got.find("\r\n"));
}

// Raw-body requests are judged from their head: the body of a refused one is never read.
TEST_F(AssetServerTest, RawRequestsAreJudgedFromTheirHead) {
  int calls = 0;
  asset_hooks().ipc = [&](const RawRequest&) {
    ++calls;
    return RawResponse{200, "application/json", "{}"};
  };
  // Returning nothing admits the request, while a response refuses it with that answer.
  asset_hooks().ipc_admit = [](const RawRequest& head) -> std::optional<RawResponse> {
    if (head.headers.count("x-secret") && head.headers.at("x-secret") == "s") return std::nullopt;
    return RawResponse{403, "application/json", R"({"ok":false,"value":"Forbidden"})"};
  };
  const std::string h = "Host: " + host + "\r\n";
  // The heads announce bodies that are not sent, so a server that waited for one could not give
  // the expected answer. The limit itself is tested from both sides: 1073741824 bytes (1 GiB) pass
  // and 1073741825 do not. "Expect: 100-continue" makes the server say that it accepts before the
  // body is due, which avoids sending a gigabyte.
  struct Case {
    const char* what;
    std::string head;
    std::string status;
  } cases[] = {
      {"refused by the hook", "POST /__ipc/x HTTP/1.1\r\n" + h + "Content-Length: 100000000\r\n\r\n",
       "HTTP/1.1 403 Forbidden"},
      {"over the 1 GiB limit", "POST /__ipc/x HTTP/1.1\r\n" + h + "x-secret: s\r\nContent-Length: 1073741825\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"chunked", "POST /__ipc/x HTTP/1.1\r\n" + h + "x-secret: s\r\nTransfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"two lengths", "POST /__ipc/x HTTP/1.1\r\n" + h + "x-secret: s\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"absolute-form", "GET http://" + host + "/ HTTP/1.1\r\n" + h + "\r\n", "HTTP/1.1 400 Bad Request"},
      {"exactly 1 GiB is accepted",
       "POST /__ipc/x HTTP/1.1\r\n" + h + "x-secret: s\r\nContent-Length: 1073741824\r\nExpect: 100-continue\r\n\r\n",
       "HTTP/1.1 100 Continue"},
  };
  for (const auto& c : cases) EXPECT_EQ(status_line(server->port(), c.head), c.status) << c.what;
  // Even the accepted request does not reach the command hook, because its body never arrives.
  EXPECT_EQ(calls, 0);
}

// A body sent on as it comes: with its length when known, else chunked; cut short when it breaks
// off, so the reader sees the failure; the head's lookup decides what is served. A body still
// waiting for its source does not hold up the server's stop.
TEST_F(AssetServerTest, StreamedBodiesGoOutAsTheyCome) {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, cancelled = false;
  // Builds a body that hands out `parts` one at a time. The list is held by a shared_ptr so that
  // copies of the `next` callback draw from the same remainder rather than starting over.
  auto pieces = [&](std::vector<std::string> parts, std::optional<std::uint64_t> length, bool breaks) {
    auto left = std::make_shared<std::vector<std::string>>(std::move(parts));
    shell::StreamedBody b;
    b.length = length;
    b.next = [left, breaks] {
      shell::BodyPiece p;
      if (!left->empty()) {
        p.bytes = left->front();
        left->erase(left->begin());
      }
      // A whole body marks its last piece as the end: "abc" comes without the mark, "def" with it.
      // A breaking body delivers "abc" unmarked, and the call after that returns an empty piece
      // marked as failed.
      p.end = left->empty() && !breaks;
      p.failed = left->empty() && breaks && p.bytes.empty();
      return p;
    };
    // Nothing to interrupt, since this source does not block.
    b.cancel = [] {};
    return b;
  };
  const std::string large(300'000, 'x');
  asset_hooks().body = [&](const RawRequest& head) -> std::optional<shell::StreamedBody> {
    if (head.path == "/__ipc/body/known") return pieces({"abc", "def"}, 6, false);
    if (head.path == "/__ipc/body/unknown") return pieces({"abc", large}, std::nullopt, false);
    // Announces 6 bytes but supplies 3 before it fails.
    if (head.path == "/__ipc/body/breaks") return pieces({"abc"}, 6, true);
    if (head.path == "/__ipc/body/breaks-chunked") return pieces({"abc"}, std::nullopt, true);
    if (head.path == "/__ipc/body/waits") {
      shell::StreamedBody b;
      // Blocks until cancel runs, like a source that has no data yet. It reports having been
      // entered, so the test knows when the server is really waiting.
      b.next = [&] {
        std::unique_lock l(m);
        entered = true;
        cv.notify_all();
        cv.wait(l, [&] { return cancelled; });
        return shell::BodyPiece{{}, false, true};
      };
      b.cancel = [&] {
        std::lock_guard l(m);
        cancelled = true;
        cv.notify_all();
      };
      return b;
    }
    // Paths not listed here have no body, and the server answers 404.
    return std::nullopt;
  };
  auto c = client(host);
  auto known = c.Get("/__ipc/body/known");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->status, 200);
  EXPECT_EQ(known->headers["content-length"], "6");
  EXPECT_EQ(known->body, "abcdef");

  auto unknown = c.Get("/__ipc/body/unknown");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->headers["transfer-encoding"], "chunked");
  // The test client does not decode chunks, so the framing can be checked directly: the sizes are
  // hexadecimal, 0x493e0 being 300,000, and the chunk of size 0 ends the body.
  EXPECT_TRUE(unknown->body == "3\r\nabc\r\n493e0\r\n" + large + "\r\n0\r\n\r\n");

  auto breaks = c.Get("/__ipc/body/breaks");
  ASSERT_TRUE(breaks);
  EXPECT_EQ(breaks->body, "abc") << "short of its length";
  auto breaks_chunked = c.Get("/__ipc/body/breaks-chunked");
  ASSERT_TRUE(breaks_chunked);
  // The missing "0" chunk is what tells a reader that the body is incomplete, as no length was
  // announced.
  EXPECT_EQ(breaks_chunked->body, "3\r\nabc\r\n") << "no last chunk";

  auto none = c.Get("/__ipc/body/other");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  auto posted = c.Post("/__ipc/body/known", "x", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);

  std::thread waiting([&] { c.Get("/__ipc/body/waits"); });
  {
    // Stopping before the source is being waited on would not test the interruption.
    std::unique_lock l(m);
    EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return entered; }));
  }
  // Has to cancel the waiting body, since nothing else in the test wakes it. TearDown calls stop()
  // again, so a second call must be harmless.
  server->stop();
  waiting.join();
  EXPECT_TRUE(cancelled);
}

// --- the command socket ---

std::string masked_frame(WsOpcode op, std::string_view payload, bool fin = true) {
  // Builds a client frame as the WebSocket protocol lays it out: a byte with the final flag and
  // opcode, a byte with the mask flag and length, the mask key, then the masked payload. The
  // 14-byte secret gives a second byte of 0x8e, that is 0x80 | 14.
  std::string f;
  f.push_back(char((fin ? 0x80 : 0) | static_cast<unsigned>(op)));
  const unsigned char key[4] = {0x12, 0x34, 0x56, 0x78};
  if (payload.size() < 126) {
    f.push_back(char(0x80 | payload.size()));
  } else {
    // 126 says that a 16-bit length follows, high byte first. The 64-bit form is not written, so
    // payloads may have at most 65535 bytes.
    f.push_back(char(0x80 | 126));
    f.push_back(char(payload.size() >> 8));
    f.push_back(char(payload.size() & 0xff));
  }
  f.append(reinterpret_cast<const char*>(key), 4);
  // The four key bytes repeat over the payload: byte 5 uses key[1].
  for (std::size_t i = 0; i < payload.size(); ++i) f.push_back(char(payload[i] ^ key[i & 3]));
  return f;
}

// The client's end of the command socket. Received bytes collect in `in`, and frame() takes
// complete frames off its front, so whatever follows a frame stays for the next call. The
// destructor closes the connection; a test that closes it earlier sets fd to -1.
struct SocketClient {
  int fd = -1;
  std::string in;
  std::string status;
  ~SocketClient() {
    if (fd >= 0) ::close(fd);
  }
  // The result is ignored because some tests write to a connection the server may already be
  // ending.
  void send(const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  bool fill() {
    char buf[65536];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, std::size_t(n));
    return true;
  }
  // The next frame from the server; false when the connection ended first.
  bool frame(WsOpcode& op, std::string& payload) {
    for (;;) {
      if (in.size() >= 2) {
        // Frames from the server are unmasked, so the payload follows the length directly. Up to
        // 125 the length is in this byte; 126 and 127 announce 2 and 8 further bytes.
        std::size_t len = static_cast<unsigned char>(in[1]) & 0x7f, at = 2;
        if (len == 126 && in.size() >= 4)
          len = (std::size_t(static_cast<unsigned char>(in[2])) << 8) | static_cast<unsigned char>(in[3]), at = 4;
        if (len == 127 && in.size() >= 10) {
          len = 0;
          for (int i = 0; i < 8; ++i) len = (len << 8) | static_cast<unsigned char>(in[2 + i]);
          at = 10;
        }
        // With `at` still 2, a length of 126 or 127 is only the marker, and the real length has
        // not arrived yet. For a payload of 70000 bytes `at` becomes 10, and the frame is complete
        // at 70010.
        if ((len < 126 || at > 2) && in.size() >= at + len) {
          // Drops the final flag, so a frame is taken as a whole message.
          op = static_cast<WsOpcode>(static_cast<unsigned char>(in[0]) & 0x0f);
          payload = in.substr(at, len);
          in.erase(0, at + len);
          return true;
        }
      }
      if (!fill()) return false;
    }
  }
};

// Opens the socket with `origin`; `status` holds the answer's status line.
std::unique_ptr<SocketClient> open_socket(std::uint16_t port, const std::string& origin, const std::string& method = "GET") {
  auto c = std::make_unique<SocketClient>();
  c->fd = connect_to(port);
  // The key is fixed, so the accept value the server must derive from it is fixed too and can be
  // compared as text below.
  std::string head = method + " /__ipc/socket HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                     "\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  if (!origin.empty()) head += "Origin: " + origin + "\r\n";
  c->send(head + "\r\n");
  std::size_t end;
  // Ends with the head complete or with the connection closed; then the status may be empty and
  // the callers' comparison fails.
  while ((end = c->in.find("\r\n\r\n")) == std::string::npos && c->fill()) {
  }
  c->status = c->in.substr(0, c->in.find("\r\n"));
  if (end != std::string::npos) {
    if (c->status.find(" 101 ") != std::string::npos)
      EXPECT_THAT(c->in.substr(0, end), ::testing::HasSubstr("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    // Frames that arrived together with the head stay in the buffer for frame().
    c->in.erase(0, end + 4);
  }
  return c;
}

// What the hooks saw, in order, as text lines.
struct SocketLog {
  // Guards `lines`, which hooks on other threads append to while the test reads.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> lines;
  // Set before "opened" is logged. A test that has waited for that line through the mutex
  // therefore sees the link.
  std::shared_ptr<SocketLink> link;
  void add(std::string line) {
    std::lock_guard l(m);
    lines.push_back(std::move(line));
    cv.notify_all();
  }
  // Waits for a total since the log was last empty, not for n new lines. Returns false after 20
  // seconds, so a missing event fails the test instead of hanging it.
  bool wait_for(std::size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(20), [&] { return lines.size() >= n; });
  }
};

// Each case runs twice: messages read by the server's thread, and read by the opener on a loop of
// its own (as the app does, on its main loop).
class CommandSocketTest : public AssetServerTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The base starts the server first, because the origin contains its port.
    AssetServerTest::SetUp();
    origin = "http://localhost:" + std::to_string(server->port());
    auto& h = asset_hooks().socket;
    h.origin = origin;
    h.secret = "the-run-secret";
    h.own_loop = GetParam();
    // Runs once the secret has been accepted. In the own-loop case the test must read the messages
    // itself, so a reader thread starts here and keeps the link alive through its copy of the
    // pointer.
    h.opened = [this](std::shared_ptr<SocketLink> l) {
      log.link = l;
      log.add("opened");
      if (GetParam()) readers.emplace_back([this, l] { read_until_closed(*l); });
    };
    // Writes the same lines as the reader thread does, so the tests can expect one result for both
    // cases.
    h.message = [this](bool binary, const std::string& p) { log.add((binary ? "bytes:" : "text:") + p); };
    h.closed = [this] { log.add("closed"); };
  }
  void TearDown() override {
    // Stopping the server ends the links, which makes the readers return. Joining them first would
    // wait forever on a connection that is still open.
    AssetServerTest::TearDown();
    for (auto& t : readers) t.join();
  }
  void read_until_closed(SocketLink& link) {
    for (;;) {
      // read() is called after 100 ms even when nothing has arrived, so a link that was ended from
      // this side is noticed as well. The loop ends when read() returns false.
      pollfd p{link.descriptor(), POLLIN, 0};
      ::poll(&p, 1, 100);
      if (!link.read([this](bool binary, const std::string& payload) { log.add((binary ? "bytes:" : "text:") + payload); }))
        return;
    }
  }
  std::string origin;
  SocketLog log;
  std::vector<std::thread> readers;
};

INSTANTIATE_TEST_SUITE_P(Readers, CommandSocketTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OwnLoop" : "ServerThread"; });

// Checks the upgrade request alone, before any secret is sent. The origin must match down to the
// port, and a missing one is refused too.
TEST_P(CommandSocketTest, OnlyTheAppsOriginMayUpgrade) {
  struct Case {
    const char* what;
    std::string origin, method, status;
  } cases[] = {
      {"another origin", "http://localhost:1", "GET", "HTTP/1.1 403 Forbidden"},
      {"no origin", "", "GET", "HTTP/1.1 403 Forbidden"},
      {"not a GET", origin, "POST", "HTTP/1.1 405 Method Not Allowed"},
      {"the app's origin", origin, "GET", "HTTP/1.1 101 Switching Protocols"},
  };
  for (const auto& c : cases) EXPECT_EQ(open_socket(server->port(), c.origin, c.method)->status, c.status) << c.what;
  // With no secret set, even the right origin finds no socket.
  asset_hooks().socket.secret.clear();
  EXPECT_EQ(open_socket(server->port(), origin)->status, "HTTP/1.1 404 Not Found") << "no socket without a secret";
}

// The first message must be the secret, as masked text and exactly equal; one case differs only in
// the last letter's capital. Anything else gets a Close frame and then the end of the connection.
TEST_P(CommandSocketTest, NothingPassesBeforeTheSecret) {
  struct Case {
    const char* what;
    std::string first;
  } cases[] = {
      {"wrong secret", masked_frame(WsOpcode::Text, "the-run-secreT")},
      {"a command first", masked_frame(WsOpcode::Text, "[{\"kind\":\"ready\"}]")},
      {"the secret as bytes", masked_frame(WsOpcode::Binary, "the-run-secret")},
      {"unmasked", std::string("\x81\x0e", 2) + "the-run-secret"},
  };
  for (const auto& c : cases) {
    auto s = open_socket(server->port(), origin);
    ASSERT_EQ(s->status, "HTTP/1.1 101 Switching Protocols") << c.what;
    // The second frame goes out in the same write, so it is probably already with the server when
    // the first is refused. It must not be delivered.
    s->send(c.first + masked_frame(WsOpcode::Text, "after"));
    WsOpcode op;
    std::string payload;
    ASSERT_TRUE(s->frame(op, payload)) << c.what;
    EXPECT_EQ(op, WsOpcode::Close) << c.what;
    EXPECT_FALSE(s->frame(op, payload)) << c.what << ": the connection ends";
  }
  std::lock_guard l(log.m);
  // Not even "opened" may be logged, so the host does not learn of a connection that failed the
  // check.
  EXPECT_TRUE(log.lines.empty());
}

TEST_P(CommandSocketTest, MessagesBothWaysInOrderOneConnectionAtATime) {
  auto s = open_socket(server->port(), origin);
  ASSERT_EQ(s->status, "HTTP/1.1 101 Switching Protocols");
  // More than 65535 bytes, so the server needs the 64-bit length form. The leading NUL shows that
  // the payload is not treated as a C string.
  std::string big(70000, 'b');
  big[0] = '\0';
  // Everything goes out in one write, so the server must split the frames itself. "tw" is
  // unfinished and "o" completes it; the ping between them is allowed there and must not disturb
  // the message.
  s->send(masked_frame(WsOpcode::Text, "the-run-secret") + masked_frame(WsOpcode::Text, "one") +
          masked_frame(WsOpcode::Binary, std::string("\0\xff", 2)) + masked_frame(WsOpcode::Text, "tw", false) +
          masked_frame(WsOpcode::Ping, "p") + masked_frame(WsOpcode::Continuation, "o"));
  ASSERT_TRUE(log.wait_for(4));
  {
    std::lock_guard l(log.m);
    // The explicit 8 counts "bytes:" and two payload bytes, as the NUL would otherwise cut the
    // string short. The ping does not appear because the server answers it itself.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"opened", "text:one", std::string("bytes:\0\xff", 8), "text:two"}));
  }
  // A second connection is refused while this one lives.
  EXPECT_EQ(open_socket(server->port(), origin)->status, "HTTP/1.1 409 Conflict");

  ASSERT_TRUE(log.link->send(false, "reply"));
  ASSERT_TRUE(log.link->send(true, big));
  WsOpcode op;
  std::string payload;
  // The pong comes first: the ping was answered before "two" was complete, and the replies were
  // sent after that.
  ASSERT_TRUE(s->frame(op, payload));
  EXPECT_EQ(op, WsOpcode::Pong);
  EXPECT_EQ(payload, "p");
  ASSERT_TRUE(s->frame(op, payload));
  EXPECT_EQ(op, WsOpcode::Text);
  EXPECT_EQ(payload, "reply");
  ASSERT_TRUE(s->frame(op, payload));
  EXPECT_EQ(op, WsOpcode::Binary);
  EXPECT_TRUE(payload == big);

  // The client goes: the hook hears it, sends fail, and the place is free again.
  ::close(s->fd);
  s->fd = -1;
  // The fifth line is "closed", and waiting for it makes sure that the server has noticed before
  // the next checks.
  ASSERT_TRUE(log.wait_for(5));
  EXPECT_EQ(log.lines.back(), "closed");
  EXPECT_FALSE(log.link->send(false, "late"));
  EXPECT_EQ(open_socket(server->port(), origin)->status, "HTTP/1.1 101 Switching Protocols");
}

// A client that does not read: what the connection cannot take waits in order, the backlog says
// how much, and it all arrives intact once the client reads.
TEST_P(CommandSocketTest, WhatWaitsForASlowClientIsCountedAndArrivesInOrder) {
  auto s = open_socket(server->port(), origin);
  ASSERT_EQ(s->status, "HTTP/1.1 101 Switching Protocols");
  s->send(masked_frame(WsOpcode::Text, "the-run-secret"));
  ASSERT_TRUE(log.wait_for(1));
  const int n = 40;
  // 40 messages of 512 KiB make 20 MiB while the client reads nothing. The number in front shows
  // the order, and send() has to accept them without waiting for the client.
  for (int i = 0; i < n; ++i) ASSERT_TRUE(log.link->send(false, std::to_string(i) + std::string(512 * 1024, 'x')));
  EXPECT_GT(log.link->backlog(), 4u << 20) << "20 MB cannot all be in the socket's buffers yet";
  WsOpcode op;
  std::string payload;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(s->frame(op, payload)) << i;
    ASSERT_EQ(payload, std::to_string(i) + std::string(512 * 1024, 'x')) << i;
  }
  // Zero again once the last message has arrived, so sent bytes are taken off the count.
  EXPECT_EQ(log.link->backlog(), 0u);
}

// The secret and one good message come first, so the fault hits a working connection. That message
// must still be delivered, followed by the protocol error and the closed hook.
TEST_P(CommandSocketTest, AFrameBreakingTheProtocolEndsTheConnection) {
  struct Case {
    const char* what;
    std::string frame;
  } cases[] = {
      {"unmasked", std::string("\x81\x03", 2) + "two"},
      {"a continuation of nothing", masked_frame(WsOpcode::Continuation, "two")},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard l(log.m);
      // The waits count lines from an empty log, so the lines of the previous case have to go.
      log.lines.clear();
    }
    auto s = open_socket(server->port(), origin);
    s->send(masked_frame(WsOpcode::Text, "the-run-secret") + masked_frame(WsOpcode::Text, "one") + c.frame);
    WsOpcode op;
    std::string payload;
    ASSERT_TRUE(s->frame(op, payload)) << c.what;
    EXPECT_EQ(op, WsOpcode::Close) << c.what;
    EXPECT_EQ(payload, std::string("\x03\xea", 2)) << c.what << ": 1002, a protocol error";
    // Waiting for "closed" also matters for the next case, as a second connection is refused while
    // the first one lives.
    ASSERT_TRUE(log.wait_for(3)) << c.what;
    std::lock_guard l(log.m);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"opened", "text:one", "closed"})) << c.what;
  }
}

TEST_P(CommandSocketTest, TheHostMayEndTheConnection) {
  auto s = open_socket(server->port(), origin);
  s->send(masked_frame(WsOpcode::Text, "the-run-secret"));
  ASSERT_TRUE(log.wait_for(1));
  // The client gets a Close frame, and the closed hook runs even though the host began the
  // closing. The client does not answer with a Close of its own, so the server must not depend on
  // one.
  log.link->close();
  WsOpcode op;
  std::string payload;
  ASSERT_TRUE(s->frame(op, payload));
  EXPECT_EQ(op, WsOpcode::Close);
  ASSERT_TRUE(log.wait_for(2));
  EXPECT_EQ(log.lines.back(), "closed");
}

TEST(AssetServerBind, PortInUseIsAnError) {
  auto port = pick_unused_port();
  ASSERT_TRUE(port.ok());
  auto first = AssetServer::bind(*port);
  ASSERT_TRUE(first.ok());
  // The first server is bound but not started; that alone must hold the port.
  auto second = AssetServer::bind(*port);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "failed to bind the asset server to 127.0.0.1:" + std::to_string(*port));
  // A bound server that never started gives its port back.
  (*first)->stop();
  EXPECT_TRUE(AssetServer::bind(*port).ok());
}

}  // namespace
}  // namespace corvanta::lib
