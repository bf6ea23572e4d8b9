#pragma once
// One running instance per user: the first launch owns an abstract Unix socket; a later launch
// hands its command line and working directory to it and ends.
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

// The primary instance's end. Accepts on its own thread; each accepted launch from a peer of the
// same user is handed to `on_launch` (on that thread). Closing stops accepting.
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
};

// Claims `name` (an abstract socket name, without the leading NUL). When another process holds
// it, sends `request` to it and reports handed_over once the running instance confirmed receipt.
Result<InstanceClaim> claim_instance(const std::string& name, const LaunchRequest& request);

// Message framing, exposed for tests: u32 count, then u32 length + bytes per argument, then the
// working directory as u32 length + bytes (host byte order; both ends are on the same machine).
std::string encode_launch(const LaunchRequest& request);
// nullopt-like error for truncated or oversized input.
Result<LaunchRequest> decode_launch(const std::string& bytes);

}  // namespace corvanta::platform
