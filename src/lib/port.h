#pragma once
// Choice of the asset server's loopback port. The previous run's port is tried first, so the
// interface's origin (and with it the web view's storage) normally stays the same across starts;
// otherwise a new one is drawn.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace corvanta::lib {

// The socket probes the choice needs; tests replace them.
class PortBinder {
 public:
  virtual ~PortBinder() = default;
  // A TCP listener can be bound on the IPv6 and on the IPv4 wildcard address with `port`.
  virtual bool tcp_free(std::uint16_t port) = 0;
  // Likewise for a UDP socket.
  virtual bool udp_free(std::uint16_t port) = 0;
  // A port the system assigns to a TCP listener on the IPv6 wildcard (else the IPv4 one).
  virtual std::optional<std::uint16_t> os_assigned_tcp() = 0;
};

class SystemPortBinder : public PortBinder {
 public:
  bool tcp_free(std::uint16_t port) override;
  bool udp_free(std::uint16_t port) override;
  std::optional<std::uint16_t> os_assigned_tcp() override;
};

inline constexpr std::uint16_t kPortRangeFirst = 15000;
inline constexpr std::uint16_t kPortRangeLast = 24999;

// `previous` first (when given), then up to 10 candidates from `candidate` (uniform in
// 15000-24999 by default), then up to 10 ports the system assigns; a port counts when both the TCP
// and the UDP test pass. Error: "failed to find unused port".
Result<std::uint16_t> pick_unused_port(PortBinder& binder, const std::function<std::uint16_t()>& candidate,
                                       std::optional<std::uint16_t> previous = std::nullopt);
Result<std::uint16_t> pick_unused_port(std::optional<std::uint16_t> previous = std::nullopt);

// The file in the configuration folder that keeps the port of the last run that served.
inline constexpr std::string_view kPortFileName = "asset-port";
std::string port_file_path(const std::string& config_dir);

// The port kept in `path`: one decimal number from 1 to 65535, optionally followed by a line
// break. Anything else (missing file, garbage) gives nothing.
std::optional<std::uint16_t> read_previous_port(const std::string& path);
// Replaces the kept port (written beside and renamed over, so a reader never sees half a file).
Status write_previous_port(const std::string& path, std::uint16_t port);

}  // namespace corvanta::lib
