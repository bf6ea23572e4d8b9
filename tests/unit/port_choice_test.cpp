/*
 * Checks how a local port is chosen and remembered between runs. The choice tries a previous port
 * if there is one, then ten candidates from a generator, then up to ten ports assigned by the
 * system, and takes the first that is free for both TCP and UDP. A fake binder makes that order
 * visible, the file tests cover the stored port, and the last tests use real sockets.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lib/port.h"

namespace corvanta::lib {
namespace {

// A binder where the test decides which ports are taken, and which ports the system hands out.
class FakeBinder : public PortBinder {
 public:
  std::set<std::uint16_t> tcp_taken, udp_taken;
  std::vector<std::uint16_t> assigned;  // successive answers of os_assigned_tcp; 0 = failure
  int assigned_calls = 0;
  // Ports asked about through tcp_free, in order. Ports assigned by the system do not show up
  // here, as AllTakenFailsAfterTwentyAttempts confirms.
  std::vector<std::uint16_t> probed;

  bool tcp_free(std::uint16_t p) override {
    probed.push_back(p);
    return !tcp_taken.count(p);
  }
  bool udp_free(std::uint16_t p) override { return !udp_taken.count(p); }
  std::optional<std::uint16_t> os_assigned_tcp() override {
    // Once the prepared answers run out, each further call counts as a failure.
    std::uint16_t p = assigned_calls < static_cast<int>(assigned.size()) ? assigned[assigned_calls] : 0;
    // Counted before the failure check, so failed assignments use up attempts as well.
    ++assigned_calls;
    if (p == 0) return std::nullopt;
    return p;
  }
};

// Makes a generator that counts up from the given port, so the candidates are 15000, 15001 and so
// on instead of random ones.
std::function<std::uint16_t()> sequence(std::uint16_t first) {
  return [n = first]() mutable { return n++; };
}

TEST(PortChoice, Cases) {
  struct Case {
    const char* name;
    std::set<std::uint16_t> tcp_taken, udp_taken;
    std::vector<std::uint16_t> assigned;
    std::optional<std::uint16_t> want;
    int want_assigned_calls;
  } cases[] = {
      {"first candidate free", {}, {}, {}, 15000, 0},
      {"TCP-taken candidates are skipped", {15000, 15001}, {}, {}, 15002, 0},
      {"a candidate must also be free for UDP", {}, {15000}, {}, 15001, 0},
      {"tenth candidate is the last one tried",
       {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008},
       {},
       {},
       15009,
       0},
      {"after ten taken candidates the system assigns",
       {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008, 15009},
       {},
       {40000},
       40000,
       1},
      {"an assigned port must pass the UDP test",
       {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008, 15009},
       {40000, 40001},
       {40000, 0, 40001, 40002},
       40002,
       4},
  };
  // In the last case the four system calls give 40000 (taken for UDP), a failure, 40001 (taken for
  // UDP) and finally 40002. A failed call therefore does not end the search.
  for (const auto& c : cases) {
    FakeBinder b;
    b.tcp_taken = c.tcp_taken;
    b.udp_taken = c.udp_taken;
    b.assigned = c.assigned;
    auto r = pick_unused_port(b, sequence(15000));
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(*r, *c.want) << c.name;
    EXPECT_EQ(b.assigned_calls, c.want_assigned_calls) << c.name;
  }
}

TEST(PortChoice, AllTakenFailsAfterTwentyAttempts) {
  FakeBinder b;
  for (std::uint16_t p = 15000; p < 15010; ++p) b.tcp_taken.insert(p);
  // The system offers the same port ten times, and each offer fails the UDP test. Together with
  // the ten candidates that makes twenty attempts.
  b.assigned = std::vector<std::uint16_t>(10, 50000);
  b.udp_taken = {50000};
  auto r = pick_unused_port(b, sequence(15000));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "failed to find unused port");
  EXPECT_EQ(b.probed.size(), 10u);
  EXPECT_EQ(b.assigned_calls, 10);
}

TEST(PortChoice, PreviousPortComesFirstAndIsTestedLikeAnyCandidate) {
  struct Case {
    const char* name;
    std::set<std::uint16_t> tcp_taken, udp_taken;
    std::uint16_t want;
    // The exact list of TCP tests shows that the previous port is tried once and first, and that
    // the search stops at the first port that fits.
    std::vector<std::uint16_t> want_probed;
  } cases[] = {
      {"previous port free: chosen before any candidate", {}, {}, 41234, {41234}},
      {"previous port held by a TCP listener: the candidates follow", {41234}, {}, 15000, {41234, 15000}},
      {"previous port taken for UDP only: the candidates follow", {}, {41234}, 15000, {41234, 15000}},
  };
  for (const auto& c : cases) {
    FakeBinder b;
    b.tcp_taken = c.tcp_taken;
    b.udp_taken = c.udp_taken;
    auto r = pick_unused_port(b, sequence(15000), std::uint16_t{41234});
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(*r, c.want) << c.name;
    EXPECT_EQ(b.probed, c.want_probed) << c.name;
  }
}

TEST(PortChoice, PreviousPortTakenStillLeavesTenCandidatesAndTheSystemsPorts) {
  FakeBinder b;
  b.tcp_taken = {41234};
  for (std::uint16_t p = 15000; p < 15010; ++p) b.tcp_taken.insert(p);
  b.assigned = {40000};
  auto r = pick_unused_port(b, sequence(15000), std::uint16_t{41234});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, 40000);
  // The previous port is an extra attempt: 1 + 10 = 11 TCP tests, so it does not cost one of the
  // ten candidates.
  EXPECT_EQ(b.probed.size(), 11u);
}

class PortFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("corvanta-port-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = port_file_path(dir_.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next read.
  void write_raw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(PortFile, KeepsThePortInTheConfigurationFolder) {
  EXPECT_EQ(path_, (dir_ / "asset-port").string());
  EXPECT_FALSE(read_previous_port(path_).has_value()) << "missing file";
  ASSERT_TRUE(write_previous_port(path_, 18123).ok());
  EXPECT_EQ(read_previous_port(path_), std::optional<std::uint16_t>(18123));
  ASSERT_TRUE(write_previous_port(path_, 65535).ok());
  EXPECT_EQ(read_previous_port(path_), std::optional<std::uint16_t>(65535));
  // No temporary file may stay behind next to the port file after a successful write.
  EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(PortFile, IgnoresAnythingButOnePortNumber) {
  // The reader accepts no near misses: 65536 is one above the largest port, 0 is not a usable
  // port, and spaces, signs, trailing letters or a carriage return make the whole text invalid.
  for (const char* text : {"", "\n", "abc", "0\n", "65536", "-5", "18123 ", " 18123", "18123\n\n", "1812a", "123456",
                           "18123\r\n", "\xff\xfe"}) {
    write_raw(text);
    EXPECT_FALSE(read_previous_port(path_).has_value()) << "text: " << text;
  }
  write_raw("18123");
  EXPECT_EQ(read_previous_port(path_), std::optional<std::uint16_t>(18123)) << "no final line break";
}

TEST_F(PortFile, AnUnwritableFolderIsAnErrorNotACrash) {
  // The parent folder does not exist, and the write reports that instead of creating it.
  EXPECT_FALSE(write_previous_port((dir_ / "missing" / "asset-port").string(), 18123).ok());
}

// A TCP listener on a port the system picks on `addr` (IPv4, host order); -1 on failure.
int listen_ipv4(in_addr_t addr, std::uint16_t& port, bool reuse = false) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(addr);
  socklen_t len = sizeof a;
  // The zeroed port field asks the system for a free port, and getsockname then reads back which
  // one it gave. The checks short-circuit, so each call runs only if the ones before it succeeded.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return -1;
  port = ntohs(a.sin_port);
  return fd;
}

TEST(PortChoice, SystemBinderSeesAListenerAndPicksInRange) {
  std::uint16_t held = 0;
  // Listening on all addresses makes the port taken whichever local address the binder tests.
  int fd = listen_ipv4(INADDR_ANY, held);
  ASSERT_GE(fd, 0);

  SystemPortBinder binder;
  EXPECT_FALSE(binder.tcp_free(held));
  auto instead = pick_unused_port(held);
  ASSERT_TRUE(instead.ok()) << instead.error();
  EXPECT_NE(*instead, held) << "a previous port another program listens on is passed over";
  ::close(fd);

  auto chosen = pick_unused_port();
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_TRUE(binder.tcp_free(*chosen));
  EXPECT_TRUE(binder.udp_free(*chosen));
}

TEST(PortChoice, SystemBinderTakesAPortWhoseLastServerClosedItsConnections) {
  // The server side closes first, so its end of the connection lingers in TIME_WAIT, as after a
  // restart of the app.
  std::uint16_t port = 0;
  // Address reuse is set here because Linux lets a port be bound again over lingering connections
  // only if the earlier socket had the option too.
  int lfd = listen_ipv4(INADDR_LOOPBACK, port, true);
  ASSERT_GE(lfd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  int cfd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(cfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int sfd = ::accept(lfd, nullptr, nullptr);
  ASSERT_GE(sfd, 0);
  ::close(sfd);
  ::close(lfd);
  // Waiting for the end of the stream before closing the client makes sure the server's side
  // closed first, which is the side that goes into TIME_WAIT.
  char byte;
  (void)::read(cfd, &byte, 1);  // sees the close
  ::close(cfd);
  // A plain bind is refused while that connection lingers, so this passes only if the binder's
  // test allows address reuse. Otherwise a quick restart would lose its previous port.
  EXPECT_TRUE(SystemPortBinder().tcp_free(port));
}

}  // namespace
}  // namespace corvanta::lib
