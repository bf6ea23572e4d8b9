#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/instance_guard.h"

namespace corvanta::platform {
namespace {

std::string unique_name() { return "corvanta-test-" + std::to_string(::getpid()) + "-" + std::to_string(::rand()); }

struct Inbox {
  std::mutex m;
  std::condition_variable cv;
  std::vector<LaunchRequest> launches;
  void push(LaunchRequest r) {
    std::lock_guard l(m);
    launches.push_back(std::move(r));
    cv.notify_all();
  }
};

TEST(InstanceGuard, SecondLaunchIsHandedToTheFirst) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"/usr/bin/corvanta"}, "/"});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->listener);
  EXPECT_FALSE(first->handed_over);
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  // The second launch runs in its own process, as it would in real life.
  pid_t child = ::fork();
  if (child == 0) {
    auto second = claim_instance(name, {{"/usr/bin/corvanta", "corvanta://chat/1", "--flag"}, "/home/user/work"});
    ::_exit(second.ok() && second->handed_over && !second->listener ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The second process reports success only after the first confirmed, so the launch is in.
  std::lock_guard l(inbox.m);
  ASSERT_EQ(inbox.launches.size(), 1u);
  EXPECT_EQ(inbox.launches[0].args, (std::vector<std::string>{"/usr/bin/corvanta", "corvanta://chat/1", "--flag"}));
  EXPECT_EQ(inbox.launches[0].cwd, "/home/user/work");
}

TEST(InstanceGuard, NameIsFreeAgainAfterTheFirstCloses) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  first->listener->start([](LaunchRequest) {});
  first->listener->close();
  auto again = claim_instance(name, {{"b"}, "/"});
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->listener);
  EXPECT_FALSE(again->handed_over);
}

TEST(InstanceGuard, GarbageFromAPeerIsDroppedAndListeningGoesOn) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), offsetof(sockaddr_un, sun_path) + 1 + name.size()), 0);
  std::string junk = std::string("\x08\x00\x00\x00", 4) + "\xff\xff\xff\xffjunk";
  ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  char ack = 0;
  EXPECT_LE(::read(fd, &ack, 1), 0);  // closed without confirmation
  ::close(fd);

  auto second = claim_instance(name, {{"b", "corvanta://x"}, "/"});
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->handed_over);
  std::lock_guard l(inbox.m);
  ASSERT_EQ(inbox.launches.size(), 1u);
  EXPECT_EQ(inbox.launches[0].args[1], "corvanta://x");
}

}  // namespace
}  // namespace corvanta::platform
