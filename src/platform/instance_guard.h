#pragma once
// One running instance per user: the first launch listens on a Unix socket that only its user can
// reach; a later launch hands its command line and working directory to it and ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace corvanta::platform {

struct LaunchRequest {
  std::vector<std::string> args;  // program path first
  std::string cwd;
};

// The primary instance's end. Serves its connections on its own thread, each with a deadline and
// none waiting for another; each launch from a peer of the same user is handed to `on_launch`
// (on that thread) exactly once. Closing stops accepting.
class InstanceListener {
 public:
  virtual ~InstanceListener() = default;
  virtual void start(std::function<void(LaunchRequest)> on_launch) = 0;
  virtual void close() = 0;
};

struct InstanceClaim {
  // Set when this process is the first instance.
  std::unique_ptr<InstanceListener> listener;
  // Set when a running instance took this launch over.
  bool handed_over = false;
  // Neither: the channel is held by a process of another user. This launch runs on its own and
  // hands nothing over.
  bool foreign_holder = false;
};

// Claims the channel `name`: a socket of that name in $XDG_RUNTIME_DIR when that folder is private
// to the user (owned by them, mode 0700), else the abstract socket `name`. When a process of the
// same user holds it, sends `request` to it and reports handed_over once it confirmed receipt;
// a holder of another user is never sent anything.
Result<InstanceClaim> claim_instance(const std::string& name, const LaunchRequest& request);

// Message framing, exposed for tests: u32 count, then u32 length + bytes per argument, then the
// working directory as u32 length + bytes (host byte order; both ends are on the same machine).
std::string encode_launch(const LaunchRequest& request);
// An error for truncated or oversized input.
Result<LaunchRequest> decode_launch(const std::string& bytes);

}  // namespace corvanta::platform
