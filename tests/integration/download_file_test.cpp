/*
 * Runs the download code against a local HTTP server and checks the returned value, the error text
 * and what is left on disk. The fixture starts the server on a free loopback port, makes an empty
 * downloads folder under the fake app's root and stands in for the Save dialog with a callback.
 * Most tests go through its download() helper, which records how often the dialog was asked and
 * which name it was offered. Request handlers run on server threads while the test body waits, so
 * the hit counter they share with it is atomic.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/download.h"
#include "support/fake_app.h"
#include "support/read_file.h"

namespace corvanta::desktop {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// Each test gets its own server, port and folder, so file counts and counters start from zero.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      // Streamed in pieces, as a large file would be.
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        // The offset counts the bytes sent so far, so the body is 30 pieces of 10000 bytes, each
        // filled with the next letter. The letters wrap after 'z', which makes a lost or reordered
        // piece visible.
        if (offset >= 300000) {
          sink.done();
          return true;
        }
        std::string piece(10000, char('a' + (offset / 10000) % 26));
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.Get("/ua", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server_.Get("/no-content", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Get("/status/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
      // Lets a test prove that no request was sent, not just that the download returned the right
      // result.
      ++status_hits_;
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page body", "text/plain");
    });
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      // Announces a megabyte, sends a little, then drops the connection.
      res.set_content_provider(1000000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        // Returning false makes the server abandon the response after 4096 of the announced
        // 1000000 bytes, so the client sees a body that ends too early.
        if (offset >= 4096) return false;
        std::string piece(4096, 'p');
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
    server_.Get("/to-file", [this](const httplib::Request&, httplib::Response& res) {
      // The port is read when the request arrives. The handler is registered before the port is
      // known, so building this address during setup would give port 0.
      res.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/ua");
    });
    // Binding comes before the thread starts so that port_ is final before any test reads it.
    // Setup then waits until the server reports that it is running, so no request or stop() can
    // come ahead of it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
    dir_ = fs::path(app_.root()) / "downloads";
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The thread sits inside listen_after_bind() until stop() ends it, so joining first would
    // hang, and destroying a thread that is still joinable would terminate the program.
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Downloads with the Save dialog answered by `target` (empty: cancelled).
  Result<std::optional<std::string>> download(const std::string& u, const std::string& name, const fs::path& target,
                                              long connect_ms = 30000) {
    DownloadOptions o;
    o.connect_timeout_ms = connect_ms;
    // With an empty target the choice keeps its default kind, which the download takes as a
    // cancelled dialog. The counter goes up either way.
    o.choose = [this, target](const std::string& suggested) {
      ++dialogs_;
      suggested_ = suggested;
      platform::DialogChoice c;
      if (!target.empty()) {
        c.kind = platform::DialogChoice::Kind::Path;
        c.path = target;
      }
      return c;
    };
    return download_with(app_, u, name, o);
  }

  // Counts every entry in the folder, so a leftover temporary file shows up whatever its name is.
  size_t files_in_dir() { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }

  testing::FakeApp app_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  fs::path dir_;
  int dialogs_ = 0;
  std::atomic<int> status_hits_{0};
  std::string suggested_;
};

TEST_F(DownloadTest, StreamsTheBodyIntoTheChosenFile) {
  auto target = dir_ / "out.bin";
  auto r = download(url("/file"), "reports/2024/out.bin", target);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(**r, target.string());
  // Only the last part of "reports/2024/out.bin" is offered to the dialog; the folders are
  // dropped.
  EXPECT_EQ(suggested_, "out.bin");
  std::string body = read_file(target);
  ASSERT_EQ(body.size(), 300000u);
  EXPECT_EQ(body[0], 'a');
  // The last byte belongs to piece 29, and 29 % 26 is 3, so it must be 'd'.
  EXPECT_EQ(body[299999], char('a' + 29 % 26));
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left beside it
}

TEST_F(DownloadTest, SendsTheUserAgentAndFollowsHttpRedirects) {
  auto target = dir_ / "ua.txt";
  ASSERT_TRUE(download(url("/to-file"), "ua.txt", target).ok());
  // The target of the redirect echoes the request header, so this one comparison proves both that
  // the redirect was followed and that the header was sent on the second request.
  EXPECT_EQ(read_file(target), "corvanta/1.3.9");
}

TEST_F(DownloadTest, EmptyBodiesMakeEmptyFilesAndReplaceExistingOnes) {
  for (const char* path : {"/empty", "/no-content"}) {
    auto target = dir_ / "existing.txt";
    // The old content is written again for each path, so the second round also starts from a file
    // that is not empty.
    std::ofstream(target) << "old content";
    auto r = download(url(path), "x", target);
    ASSERT_TRUE(r.ok()) << path << ": " << r.error();
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u) << path;
  }
}

TEST_F(DownloadTest, FailuresLeaveAnExistingFileUntouched) {
  // Each case pairs a failing route with its exact error text, including codes that have no
  // standard reason phrase.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"/status/404", "Download failed (404 Not Found)"},
      {"/status/599", "Download failed (599 <unknown status code>)"},
      {"/status/500", "Download failed (500 Internal Server Error)"},
      {"/status/418", "Download failed (418 I'm a teapot)"},
      {"/status/499", "Download failed (499 <unknown status code>)"},
      {"/cut", "request or response body error for url (" + url("/cut") + ")"},
      {"/to-ftp", "error following redirect for url (" + url("/to-ftp") + ")"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto target = dir_ / "keep.txt";
    std::ofstream(target) << "precious";
    auto r = download(url(c.path), "keep.txt", target);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(read_file(target), "precious");
    // The one entry is keep.txt itself, reused by every case. A partial download left behind by
    // one case would raise the count.
    EXPECT_EQ(files_in_dir(), 1u);
  }
}

TEST_F(DownloadTest, ErrorTextsDoNotCarryTheQuery) {
  // The connection drops midway, so the error text names the address. It has to do so without the
  // part after the question mark.
  auto r = download(url("/cut?signature=SECRET"), "x", dir_ / "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("SECRET"), std::string::npos) << r.error();
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(DownloadTest, BadAddressesFailBeforeAnyDialog) {
  // Covers wrong schemes, addresses with no scheme, a missing host and 65536, one above the
  // highest port number.
  const std::pair<std::string, std::string> cases[] = {
      {"ftp://127.0.0.1/file", "Download URL must use http or https"},
      {"file:///etc/passwd", "Download URL must use http or https"},
      {"example.com/file.zip", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"http://", "empty host"},
      {"http://127.0.0.1:65536/", "invalid port number"},
  };
  for (auto& [u, text] : cases) {
    auto r = download(u, "f", dir_ / "f");
    ASSERT_FALSE(r.ok()) << u;
    EXPECT_EQ(r.error(), text) << u;
  }
  // A single dialog in any of the rounds would make this non-zero, so the address has to be
  // checked before the user is asked for a location.
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(DownloadTest, UpperCaseSchemeIsAccepted) {
  auto target = dir_ / "ua2.txt";
  std::string u = url("/ua");
  u.replace(0, 4, "HTTP");
  ASSERT_TRUE(download(u, "ua2.txt", target).ok());
}

TEST_F(DownloadTest, CancelOrNonPathSendsNothing) {
  // An empty target means cancelled, which counts as success without a value rather than as an
  // error.
  auto r = download(url("/status/404"), "x", fs::path());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());

  DownloadOptions o;
  o.choose = [](const std::string&) {
    return platform::DialogChoice{platform::DialogChoice::Kind::NotPath, "sftp://host/x"};
  };
  auto np = download_with(app_, url("/status/404"), "x", o);
  ASSERT_FALSE(np.ok());
  EXPECT_EQ(np.error(), "Picked location is not a filesystem path");
  // Both attempts used the counted route, so zero shows that the request waits for a usable path
  // from the dialog.
  EXPECT_EQ(status_hits_.load(), 0);
}

TEST_F(DownloadTest, UnwritableLocationGivesTheOsErrorText) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  // The folder can still be read and entered, but no file can be created in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  auto r = download(url("/file"), "x", dir_ / "x");
  // Restored before the assertions, because a failing ASSERT returns at once and would leave a
  // folder that cannot be cleaned up.
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Permission denied (os error 13)");
}

TEST_F(DownloadTest, ReadOnlyExistingFileGivesTheOsErrorText) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  auto target = dir_ / "ro.txt";
  std::ofstream(target) << "ro";
  // The folder stays writable, so a plain rename over the file would succeed. The refusal has to
  // come from the permissions of the existing file.
  fs::permissions(target, fs::perms::owner_read);
  auto r = download(url("/file"), "x", target);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Permission denied (os error 13)");
  EXPECT_EQ(read_file(target), "ro");
}

TEST_F(DownloadTest, AConnectionThatNeverCompletesFailsAfterTheConnectTimeout) {
  // A listener whose backlog is full: further SYNs are dropped, so connecting hangs.
  int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(lfd, 0), 0);
  // The port was left at 0 in bind(), so the system picked one, and getsockname() reads it back.
  socklen_t len = sizeof addr;
  ::getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  std::vector<int> fillers;
  // Several pending connections are opened because a backlog of 0 can still let one through. They
  // stay open until the download has returned, or room would appear in the queue.
  for (int i = 0; i < 4; ++i) {
    int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Non-blocking: the connection stays pending in the full backlog, which is the point.
    (void)::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  std::string u = "http://127.0.0.1:" + std::to_string(port) + "/slow?token=abc";
  auto r = download(u, "slow", dir_ / "slow", /*connect_ms=*/300);
  for (int c : fillers) ::close(c);
  ::close(lfd);
  ASSERT_FALSE(r.ok());
  // The expected address ends at /slow, so the token in the query must not appear here either.
  EXPECT_EQ(r.error(), "error sending request for url (http://127.0.0.1:" + std::to_string(port) + "/slow)");
  EXPECT_FALSE(fs::exists(dir_ / "slow"));
}

TEST_F(DownloadTest, ConcurrentDownloadsAreIndependent) {
  std::vector<std::thread> threads;
  std::vector<bool> ok(4);
  for (int i = 0; i < 4; ++i) {
    // The index is copied because the loop changes it while the threads run; the rest is shared by
    // reference.
    threads.emplace_back([&, i] {
      // Builds its own options instead of calling download(), whose dialog counter and suggested
      // name are plain fields that several threads must not write at once.
      DownloadOptions o;
      auto target = dir_ / ("c" + std::to_string(i));
      o.choose = [target](const std::string&) {
        return platform::DialogChoice{platform::DialogChoice::Kind::Path, target.string()};
      };
      // Odd indexes fetch the real body and even ones get a 404, so successes and failures overlap
      // and must not affect each other's files.
      auto r = download_with(app_, url(i % 2 ? "/file" : "/status/404"), "c", o);
      ok[i] = r.ok();
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ok[i], i % 2 == 1);
    EXPECT_EQ(fs::exists(dir_ / ("c" + std::to_string(i))), i % 2 == 1);
  }
}

}  // namespace
}  // namespace corvanta::desktop
