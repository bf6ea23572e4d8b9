/*
 * Checks that the first process to claim a name becomes the listener and that later launches are
 * handed to it with their arguments and working folder. The parameterised cases run once with a
 * private runtime folder and once without one, where the channel is an abstract socket. Tests
 * claim a name, start the listener with a callback that fills an inbox, then launch again through
 * a child process, a direct call or a raw socket. The raw connections write the wire format by
 * hand to exercise malformed, slow and repeated messages. The environment variable that selects
 * the channel is process-wide, so it is saved and put back around each test.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/instance_guard.h"

namespace corvanta::platform {
namespace {

// The process id keeps parallel test runs apart, and the random part separates the cases within
// one process.
std::string unique_name() { return "corvanta-test-" + std::to_string(::getpid()) + "-" + std::to_string(::rand()); }

// Collects delivered launches behind a mutex, because the listener's callback and the test body
// can touch the list at the same time.
struct Inbox {
  std::mutex m;
  std::condition_variable cv;
  std::vector<LaunchRequest> launches;
  void push(LaunchRequest r) {
    std::lock_guard l(m);
    launches.push_back(std::move(r));
    cv.notify_all();
  }
  std::size_t size() {
    std::lock_guard l(m);
    return launches.size();
  }
};

// The channel lives in a private runtime folder when there is one, else on an abstract name:
// every case runs both ways.
enum class Channel { RuntimeFolder, Abstract };

class InstanceGuard : public ::testing::TestWithParam<Channel> {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (GetParam() == Channel::RuntimeFolder) {
      // mkdtemp() writes the final name into this buffer, so it has to be a writable array and not
      // a pointer to a literal.
      char tmpl[] = "/tmp/corvanta-run-XXXXXX";
      ASSERT_NE(::mkdtemp(tmpl), nullptr);
      dir_ = tmpl;
      ::chmod(dir_.c_str(), 0700);
      ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  void TearDown() override {
    // Puts the variable back as it was. An originally missing variable is removed rather than set
    // to an empty string, which is why saved_ is optional.
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // A raw connection to the channel, as any local process could make.
  int connect_raw(const std::string& name) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socklen_t len;
    // An empty dir_ means the abstract variant. Such a name starts with a zero byte and has no
    // terminator, so the length must end exactly at its last character; counting the zeros after
    // it would address a different socket.
    if (dir_.empty()) {
      std::memcpy(addr.sun_path + 1, name.data(), name.size());
      len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    } else {
      std::string path = dir_ + "/" + name;
      std::memcpy(addr.sun_path, path.data(), path.size());
      // A filesystem path includes its terminating zero, hence the extra 1; addr was zeroed above,
      // so that byte is already there.
      len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    }
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), len), 0) << std::strerror(errno);
    return fd;
  }

  // A second launch in its own process, as in real life; true when it was handed over.
  static bool launch_in_child(const std::string& name, const LaunchRequest& request) {
    // The child leaves through _exit(), so it runs none of the test framework's or the parent's
    // exit handlers. Its exit code is the only answer: 0 means handed over and no listener
    // created.
    pid_t child = ::fork();
    if (child == 0) {
      auto second = claim_instance(name, request);
      ::_exit(second.ok() && second->handed_over && !second->listener ? 0 : 1);
    }
    int status = 0;
    // A child that crashed or was killed counts as not handed over, because WIFEXITED is false for
    // it.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string dir_;
  std::optional<std::string> saved_;
};

INSTANTIATE_TEST_SUITE_P(Both, InstanceGuard, ::testing::Values(Channel::RuntimeFolder, Channel::Abstract),
                         [](const auto& info) { return info.param == Channel::Abstract ? "Abstract" : "RuntimeFolder"; });

TEST_P(InstanceGuard, SecondLaunchIsHandedToTheFirst) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"/usr/bin/corvanta"}, "/"});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->listener);
  EXPECT_FALSE(first->handed_over);
  // Only the folder variant leaves something on disk, a socket named after the instance.
  if (!dir_.empty()) {
    struct stat st {};
    ASSERT_EQ(::lstat((dir_ + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
  }
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  ASSERT_TRUE(launch_in_child(name, {{"/usr/bin/corvanta", "corvanta://chat/1", "--flag"}, "/home/user/work"}));
  // The second process reports success only after the first confirmed, so the launch is in.
  std::lock_guard l(inbox.m);
  ASSERT_EQ(inbox.launches.size(), 1u);
  EXPECT_EQ(inbox.launches[0].args, (std::vector<std::string>{"/usr/bin/corvanta", "corvanta://chat/1", "--flag"}));
  EXPECT_EQ(inbox.launches[0].cwd, "/home/user/work");
}

TEST_P(InstanceGuard, ChannelIsFreeAgainAfterTheFirstCloses) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  first->listener->start([](const LaunchRequest&) {});
  // Closing has to release the name at once, since the next claim in the same process expects to
  // become the listener.
  first->listener->close();
  auto again = claim_instance(name, {{"b"}, "/"});
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->listener);
  EXPECT_FALSE(again->handed_over);
}

TEST_P(InstanceGuard, GarbageFromAPeerIsDroppedAndListeningGoesOn) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  int fd = connect_raw(name);
  // The frame is well formed on the outside: a little-endian length of 8, 16 filler bytes, then
  // exactly 8 bytes of body. Only the body is nonsense, so the message has to be rejected when it
  // is decoded.
  std::string junk = std::string("\x08\x00\x00\x00", 4) + std::string(16, 'n') + "\xff\xff\xff\xffjunk";
  ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  char ack = 0;
  // Accepts both an orderly close, which reads as 0, and a reset, which reads as -1. A
  // confirmation byte would give 1.
  EXPECT_LE(::read(fd, &ack, 1), 0);  // closed without confirmation
  ::close(fd);

  auto second = claim_instance(name, {{"b", "corvanta://x"}, "/"});
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->handed_over);
  std::lock_guard l(inbox.m);
  // One entry means the real launch arrived and the junk never reached the callback.
  ASSERT_EQ(inbox.launches.size(), 1u);
  EXPECT_EQ(inbox.launches[0].args[1], "corvanta://x");
}

// A peer that sends a byte and then nothing holds only its own connection, until its deadline.
TEST_P(InstanceGuard, ATricklingPeerDoesNotHoldUpARealLaunch) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  int slow = connect_raw(name);
  // This is one byte of the four-byte length, so the listener cannot yet know how much is to come.
  ASSERT_EQ(::write(slow, "\x10", 1), 1);
  ASSERT_TRUE(launch_in_child(name, {{"corvanta", "corvanta://now"}, "/"}));
  EXPECT_EQ(inbox.size(), 1u);
  // The slow peer was still connected while the launch went through; it is dropped unanswered.
  char ack = 0;
  // Blocks until the listener gives up on this connection; 0 is the end of the stream with no
  // confirmation.
  EXPECT_EQ(::read(slow, &ack, 1), 0);
  ::close(slow);
  EXPECT_EQ(inbox.size(), 1u);
}

// A launch that did not see the confirmation tries again with the same message: it is taken once.
TEST_P(InstanceGuard, ARetriedLaunchIsDeliveredOnce) {
  const std::string name = unique_name();
  auto first = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(first.ok() && first->listener);
  Inbox inbox;
  first->listener->start([&](LaunchRequest r) { inbox.push(std::move(r)); });

  const std::string body = encode_launch({{"corvanta", "corvanta://once"}, "/"});
  std::string framed(4, '\0');
  const auto size = static_cast<std::uint32_t>(body.size());
  // The length is copied in the machine's own byte order and counts the body alone, not the 16
  // bytes that follow it.
  std::memcpy(framed.data(), &size, 4);
  // The 16 bytes are the same in every round, as is the body, so the listener sees three copies of
  // one message.
  framed += std::string(16, 'k') + body;
  for (int i = 0; i < 3; ++i) {
    int fd = connect_raw(name);
    ASSERT_EQ(::write(fd, framed.data(), framed.size()), static_cast<ssize_t>(framed.size()));
    char ack = 0;
    // Each copy is confirmed, even though only the first is delivered. Without an answer, a sender
    // whose first confirmation was lost would keep trying.
    EXPECT_EQ(::read(fd, &ack, 1), 1);
    EXPECT_EQ(ack, '1');
    ::close(fd);
  }
  EXPECT_EQ(inbox.size(), 1u);
}

// A process of another user that holds the abstract name first gets nothing: the launch runs on
// its own (or, with a private runtime folder, never meets it at all).
TEST_P(InstanceGuard, AListenerOfAnotherUserIsNeverHandedALaunch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const std::string name = unique_name();
  // Three pipes tie the processes together: ready says that the name is taken, result carries back
  // the number of bytes received, and closing stop ends the child.
  int ready[2], result[2], stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(result), 0);
  ASSERT_EQ(::pipe(stop), 0);
  pid_t squatter = ::fork();
  if (squatter == 0) {
    for (int f : {ready[0], result[0], stop[1]}) ::close(f);  // so the parent's close reads as the end
    // The group goes first, because after giving up the root user id the process may no longer
    // change its group.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), offsetof(sockaddr_un, sun_path) + 1 + name.size()) != 0 ||
        ::listen(fd, 16) != 0)
      ::_exit(3);
    (void)!::write(ready[1], "r", 1);
    long received = 0;
    for (;;) {
      pollfd p[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
      ::poll(p, 2, -1);
      // Nothing is ever written to this pipe. The parent closing its end raises a hang-up event,
      // which poll() reports although only POLLIN was asked for.
      if (p[1].revents) break;
      int c = ::accept(fd, nullptr, nullptr);
      char buf[4096];
      pollfd cp{c, POLLIN, 0};
      // Reads until the peer closes or stays silent for 300 ms, so a connection that sends nothing
      // cannot hold the loop for good.
      while (::poll(&cp, 1, 300) > 0) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        received += n;
      }
      ::close(c);
    }
    (void)!::write(result[1], &received, sizeof received);
    ::_exit(0);
  }
  char r = 0;
  // Waits until the other process is bound and listening; an earlier claim could win the name and
  // test nothing.
  ASSERT_EQ(::read(ready[0], &r, 1), 1);

  auto claim = claim_instance(name, {{"corvanta", "corvanta://secret"}, "/home/user"});
  ASSERT_TRUE(claim.ok()) << claim.error();
  EXPECT_FALSE(claim->handed_over);
  if (dir_.empty()) {
    // On the abstract name the claim still succeeds, but with neither a handover nor a listener,
    // only the note that someone else holds it.
    EXPECT_TRUE(claim->foreign_holder);
    EXPECT_FALSE(claim->listener);
  } else {
    // The private folder's socket is ours; a later launch reaches us, not the squatter.
    ASSERT_TRUE(claim->listener);
    Inbox inbox;
    claim->listener->start([&](LaunchRequest l) { inbox.push(std::move(l)); });
    EXPECT_TRUE(launch_in_child(name, {{"corvanta", "corvanta://later"}, "/"}));
    EXPECT_EQ(inbox.size(), 1u);
    claim->listener->close();
  }
  ::close(stop[1]);
  long received = -1;
  ASSERT_EQ(::read(result[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
  // Checks from the other side that not one byte of the launch was sent to the foreign listener.
  EXPECT_EQ(received, 0);
  int status = 0;
  ::waitpid(squatter, &status, 0);
  // stop[1] is missing here because it was closed above to end the child.
  for (int f : {ready[0], ready[1], result[0], result[1], stop[0]}) ::close(f);
}

// Mode 0755 lets other users enter the folder. The claim must still give a listener, but put
// nothing inside.
TEST(InstanceGuardFolder, ARuntimeFolderOthersCanEnterIsNotUsed) {
  char tmpl[] = "/tmp/corvanta-run-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  ::chmod(tmpl, 0755);
  std::optional<std::string> saved;
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
  ::setenv("XDG_RUNTIME_DIR", tmpl, 1);
  const std::string name = unique_name();
  auto claim = claim_instance(name, {{"a"}, "/"});
  ASSERT_TRUE(claim.ok() && claim->listener);
  // Checked while the listener is open, since a socket file could be gone again after close().
  EXPECT_TRUE(std::filesystem::is_empty(tmpl));
  claim->listener->close();
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace corvanta::platform
