// The browser is started with the DevTools pipe on descriptors 3 and 4 and nothing else of the
// host's: its own process group, no blocked signals, the default SIGPIPE.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/browser/chromium_process.h"

using namespace corvanta::shell::browser;

namespace {
std::string read_all(int fd) {
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}
}  // namespace

TEST(BrowserSpawn, TheChildGetsThePipeAndNothingElse) {
  // The host ignores SIGPIPE and may block signals on its threads; the child must not inherit that.
  auto old_pipe = signal(SIGPIPE, SIG_IGN);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &block, &old_mask);
  int stray = dup(0);  // a descriptor without close-on-exec must stay behind too

  // The masks are read by the shell's last command in its place (exec keeps both): read from
  // outside, the shell's own mask is all-blocked while it waits for a child.
  const std::string script =
      "read line <&3; printf '%s\\n' \"$line\" >&4; ls /proc/$$/fd | tr '\\n' ' ' >&4; echo >&4; "
      "cut -d' ' -f5 /proc/$$/stat >&4; echo $$ >&4; exec grep -E '^Sig(Blk|Ign)' /proc/self/status >&4";
  auto child = spawn_with_pipe({"/bin/sh", "-c", script});
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  signal(SIGPIPE, old_pipe);
  close(stray);
  ASSERT_TRUE(child.ok()) << child.error();
  ASSERT_EQ(write(child->to_child, "hello\n", 6), 6);
  close(child->to_child);
  const std::string out = read_all(child->from_child);
  close(child->from_child);
  int status = 0;
  waitpid(child->pid, &status, 0);

  std::istringstream lines(out);
  std::string said, fds, pgrp, pid, blocked, ignored;
  std::getline(lines, said);
  std::getline(lines, fds);
  std::getline(lines, pgrp);
  std::getline(lines, pid);
  std::getline(lines, blocked);
  std::getline(lines, ignored);
  EXPECT_EQ(said, "hello");
  EXPECT_EQ(fds, "0 1 2 3 4 ");
  EXPECT_EQ(pgrp, pid);
  EXPECT_EQ(blocked, "SigBlk:\t0000000000000000");
  // SIGPIPE is signal 13: bit 0x1000 of the ignored set.
  ASSERT_EQ(ignored.rfind("SigIgn:\t", 0), 0u) << ignored;
  EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & 0x1000u, 0u) << ignored;
}

TEST(BrowserSpawn, AMissingBrowserIsAnErrorAtOnce) {
  auto child = spawn_with_pipe({"/nonexistent/chromium", "--app=x"});
  ASSERT_FALSE(child.ok());
  EXPECT_EQ(child.error(), "cannot start the browser: No such file or directory (os error 2)");
}
