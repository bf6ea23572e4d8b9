#pragma once
// The browser child process: its command line, its start with the control pipe on fds 3 and 4,
// and its stop.
#include <string>
#include <sys/types.h>
#include <vector>

#include "common/result.h"

namespace corvanta::shell::browser {

inline constexpr const char* kChromiumBinary = "/usr/lib/chromium/chromium";

struct LaunchOptions {
  std::string binary = kChromiumBinary;
  std::string url;            // the app page
  std::string profile_dir;    // private user-data dir
  bool as_root = false;       // the sandbox cannot run as root
  bool test_mode = false;     // debugging port on 127.0.0.1 and fake capture devices
  bool system_media = false;  // test mode: capture the system's devices instead of the fake ones
  bool no_camera = false;     // test mode: the fake devices hold no camera
};

// The full argument vector (argv[0] first).
std::vector<std::string> chromium_args(const LaunchOptions& options);

// The window's profile must never offer to keep the service password or fill forms: the browser's
// "Save password?" bubble would cover the app and store the password in the profile. Returns the
// profile's preference text (`current`, as the browser last wrote it, or empty) with password saving
// and autofill off and everything else kept; a text that is not a JSON object is replaced.
std::string profile_preferences(const std::string& current);

// Writes those preferences into the profile's default folder before the browser starts.
Status write_profile_preferences(const std::string& profile_dir);

struct ChildProcess {
  pid_t pid = -1;
  int to_child = -1;    // our end of the host→browser pipe
  int from_child = -1;  // our end of the browser→host pipe
};

// Starts `args`, with the pipe ends on the child's fds 3 (reads) and 4 (writes) and the
// child leading its own process group.
Result<ChildProcess> spawn_with_pipe(const std::vector<std::string>& args);

// Waits up to `grace_ms` for the child to end by itself, then SIGTERMs its process group, then
// SIGKILLs it. Returns the exit status (as from waitpid) or -1.
int reap_child(pid_t pid, int grace_ms);

}  // namespace corvanta::shell::browser
