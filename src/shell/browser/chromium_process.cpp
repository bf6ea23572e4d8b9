#include "shell/browser/chromium_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/os_error.h"

namespace corvanta::shell::browser {

std::vector<std::string> chromium_args(const LaunchOptions& o) {
  std::vector<std::string> a{
      o.binary,
      "--app=" + o.url,
      "--user-data-dir=" + o.profile_dir,
      "--remote-debugging-pipe",
      "--class=corvanta",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--password-store=basic",
      "--autoplay-policy=no-user-gesture-required",
      // The app opens one page; a renderer kept warm for a next one is memory never used.
      "--disable-features=SpareRendererForSitePerProcess",
  };
  if (o.as_root) {
    a.push_back("--no-sandbox");
    a.push_back("--test-type");
  }
  // A user's terminal shows the app's own messages: the browser's error log is mostly about desktop
  // services a machine may lack (the D-Bus system bus, UPower) and says nothing they can act on.
  // Tests keep it, for diagnosing failures.
  if (!o.test_mode) a.push_back("--log-level=3");
  if (o.test_mode) {
    a.push_back("--remote-debugging-address=127.0.0.1");
    a.push_back("--remote-debugging-port=0");
    if (!o.system_media)
      a.push_back(o.no_camera ? "--use-fake-device-for-media-stream=device-count=0" : "--use-fake-device-for-media-stream");
    a.push_back("--use-fake-ui-for-media-stream");
    // Calls on machines whose only interface is loopback: Chromium gathers no loopback candidate
    // without it.
    a.push_back("--allow-loopback-in-peer-connection");
    a.push_back("--auto-select-desktop-capture-source=Entire screen");
    a.push_back("--enable-unsafe-swiftshader");
    // Test displays (Xvfb) have no GPU: the browser would first start a GPU process that fails
    // and then fall back to software, a few hundred milliseconds at every start.
    a.push_back("--disable-gpu");
  }
  return a;
}

std::string profile_preferences(const std::string& current) {
  nlohmann::json prefs = nlohmann::json::parse(current, nullptr, false);
  if (!prefs.is_object()) prefs = nlohmann::json::object();
  auto object_at = [](nlohmann::json& parent, const char* key) -> nlohmann::json& {
    if (!parent[key].is_object()) parent[key] = nlohmann::json::object();
    return parent[key];
  };
  prefs["credentials_enable_service"] = false;
  prefs["credentials_enable_autosignin"] = false;
  object_at(prefs, "profile")["password_manager_enabled"] = false;
  auto& autofill = object_at(prefs, "autofill");
  autofill["enabled"] = false;
  autofill["profile_enabled"] = false;
  autofill["credit_card_enabled"] = false;
  return prefs.dump();
}

Status write_profile_preferences(const std::string& profile_dir) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(profile_dir) / "Default";
  const fs::path file = dir / "Preferences";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return err("cannot create " + dir.string() + ": " + ec.message());
  std::string current;
  if (std::ifstream in(file, std::ios::binary); in) {
    std::ostringstream text;
    text << in.rdbuf();
    current = text.str();
  }
  const std::string wanted = profile_preferences(current);
  if (wanted == current) return {};
  // Replaced in one step: a half-written file would make the browser start from defaults.
  const fs::path tmp = dir / ("Preferences.tmp-" + std::to_string(::getpid()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << wanted;
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return err("cannot write " + file.string());
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return err("cannot write " + file.string() + ": " + ec.message());
  }
  return {};
}

Result<ChildProcess> spawn_with_pipe(const std::vector<std::string>& args) {
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0) return err("cannot create the browser pipe: " + os_error_text(errno));
  if (pipe2(from, O_CLOEXEC) != 0) {
    int e = errno;
    close(to[0]);
    close(to[1]);
    return err("cannot create the browser pipe: " + os_error_text(e));
  }
  // The child's ends are first moved above 3 and 4, so placing one cannot overwrite the other.
  const int rd = fcntl(to[0], F_DUPFD_CLOEXEC, 10);
  const int wr = rd < 0 ? -1 : fcntl(from[1], F_DUPFD_CLOEXEC, 10);
  const int dup_error = errno;  // read before the closes below can change it
  close(to[0]);
  close(from[1]);
  if (rd < 0 || wr < 0) {
    const int e = dup_error;
    for (int fd : {rd, to[1], from[0]})
      if (fd >= 0) close(fd);
    return err("cannot create the browser pipe: " + os_error_text(e));
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  // posix_spawn starts the child without copying the host's page tables (a fork did, and the
  // browser began several milliseconds later). The child gets its own process group, no blocked
  // signals, the default SIGPIPE, the pipe on 3 and 4 and nothing else open.
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&files, rd, 3);
  posix_spawn_file_actions_adddup2(&files, wr, 4);
  posix_spawn_file_actions_addclosefrom_np(&files, 5);
  sigset_t none, pipe_default;
  sigemptyset(&none);
  sigemptyset(&pipe_default);
  sigaddset(&pipe_default, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe_default);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  close(rd);
  close(wr);
  if (failed != 0) {
    close(to[1]);
    close(from[0]);
    return err("cannot start the browser: " + os_error_text(failed));
  }
  return ChildProcess{pid, to[1], from[0]};
}

namespace {
bool wait_for(pid_t pid, int ms, int& status) {
  for (int waited = 0;; waited += 20) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (waited >= ms) return false;
    struct timespec ts {
      0, 20 * 1000 * 1000
    };
    nanosleep(&ts, nullptr);
  }
}
}  // namespace

int reap_child(pid_t pid, int grace_ms) {
  if (pid <= 0) return -1;
  int status = -1;
  if (wait_for(pid, grace_ms, status)) {
    kill(-pid, SIGKILL);  // helpers left in the group (renderers, GPU) go too
    return status;
  }
  kill(-pid, SIGTERM);
  if (wait_for(pid, 2000, status)) {
    kill(-pid, SIGKILL);
    return status;
  }
  kill(-pid, SIGKILL);
  wait_for(pid, 2000, status);
  return status;
}

}  // namespace corvanta::shell::browser
