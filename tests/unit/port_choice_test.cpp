#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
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
  std::vector<std::uint16_t> probed;

  bool tcp_free(std::uint16_t p) override {
    probed.push_back(p);
    return !tcp_taken.count(p);
  }
  bool udp_free(std::uint16_t p) override { return !udp_taken.count(p); }
  std::optional<std::uint16_t> os_assigned_tcp() override {
    std::uint16_t p = assigned_calls < static_cast<int>(assigned.size()) ? assigned[assigned_calls] : 0;
    ++assigned_calls;
    if (p == 0) return std::nullopt;
    return p;
  }
};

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
      {"tenth candidate is the last one tried", {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008},
       {}, {}, 15009, 0},
      {"after ten taken candidates the system assigns",
       {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008, 15009}, {}, {40000}, 40000, 1},
      {"an assigned port must pass the UDP test",
       {15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007, 15008, 15009}, {40000, 40001}, {40000, 0, 40001, 40002},
       40002, 4},
  };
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
  b.assigned = std::vector<std::uint16_t>(10, 50000);
  b.udp_taken = {50000};
  auto r = pick_unused_port(b, sequence(15000));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "failed to find unused port");
  EXPECT_EQ(b.probed.size(), 10u);
  EXPECT_EQ(b.assigned_calls, 10);
}

TEST(PortChoice, SystemBinderSeesAListenerAndPicksInRange) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::uint16_t held = ntohs(a.sin_port);

  SystemPortBinder binder;
  EXPECT_FALSE(binder.tcp_free(held));
  ::close(fd);

  auto chosen = pick_unused_port();
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_TRUE(binder.tcp_free(*chosen));
  EXPECT_TRUE(binder.udp_free(*chosen));
}

}  // namespace
}  // namespace corvanta::lib
