/*
 * Finds a port that is free for both TCP and UDP, and keeps the chosen number in a small text file
 * between runs. A port is tested by really binding a socket and closing it at once, so the answer
 * holds only for that moment and the caller must bind soon after. The choice itself goes through
 * the PortBinder interface, while the short overload supplies real sockets and a random source.
 */
#include "lib/port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "lib/csp.h"

namespace corvanta::lib {

namespace {

// NoFamily is kept apart from Taken so that a machine without IPv6 can still pass on IPv4 alone.
enum class Probe { Bound, Taken, NoFamily };

// Binds a socket of `type` on the wildcard address of `family` and closes it again. `port` 0 lets
// the system choose; the chosen port is written back.
Probe try_bind(int family, int type, std::uint16_t& port) {
  int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
  // Any other failure, such as running out of descriptors, counts as taken, so the port is passed
  // over.
  if (fd < 0) return errno == EAFNOSUPPORT ? Probe::NoFamily : Probe::Taken;
  sockaddr_storage ss{};
  socklen_t len;
  if (family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_any;
    a->sin6_port = htons(port);
    len = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_ANY);
    a->sin_port = htons(port);
    len = sizeof(sockaddr_in);
  }
  // Like the asset server's own listener: connections of an earlier run that linger in TIME_WAIT
  // do not make the port unusable, a socket that still listens does.
  if (type == SOCK_STREAM) {
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  Probe r = Probe::Taken;
  // A stream socket must also listen, while a datagram socket has no such step and the bind alone
  // decides.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 && (type != SOCK_STREAM || ::listen(fd, 1) == 0)) {
    r = Probe::Bound;
    if (port == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0)
      port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  } else if (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL) {
    r = family == AF_INET6 ? Probe::NoFamily : Probe::Taken;
  }
  ::close(fd);
  return r;
}

// Free on both families; a machine without IPv6 only needs IPv4.
bool free_on_both(int type, std::uint16_t port) {
  std::uint16_t p6 = port, p4 = port;
  // The IPv6 socket is closed before IPv4 is tried; held open, a dual-stack socket would itself
  // occupy the IPv4 port.
  Probe v6 = try_bind(AF_INET6, type, p6);
  if (v6 == Probe::Taken) return false;
  return try_bind(AF_INET, type, p4) == Probe::Bound;
}

}  // namespace

// Port 0 is refused first, since binding it asks the system for any port and would say nothing
// about a particular one.
bool SystemPortBinder::tcp_free(std::uint16_t port) { return port != 0 && free_on_both(SOCK_STREAM, port); }
bool SystemPortBinder::udp_free(std::uint16_t port) { return port != 0 && free_on_both(SOCK_DGRAM, port); }

std::optional<std::uint16_t> SystemPortBinder::os_assigned_tcp() {
  std::uint16_t port = 0;
  // The zero test covers a bind that worked while reading back its number failed.
  if (try_bind(AF_INET6, SOCK_STREAM, port) == Probe::Bound && port != 0) return port;
  port = 0;
  if (try_bind(AF_INET, SOCK_STREAM, port) == Probe::Bound && port != 0) return port;
  return std::nullopt;
}

Result<std::uint16_t> pick_unused_port(PortBinder& binder, const std::function<std::uint16_t()>& candidate,
                                       std::optional<std::uint16_t> previous) {
  if (previous && *previous != 0 && binder.tcp_free(*previous) && binder.udp_free(*previous)) return *previous;
  for (int i = 0; i < 10; ++i) {
    std::uint16_t port = candidate();
    if (binder.tcp_free(port) && binder.udp_free(port)) return port;
  }
  for (int i = 0; i < 10; ++i) {
    // The system's pick was just bound for TCP, so only UDP is left to test.
    auto port = binder.os_assigned_tcp();
    if (port && binder.udp_free(*port)) return *port;
  }
  return err("failed to find unused port");
}

Result<std::uint16_t> pick_unused_port(std::optional<std::uint16_t> previous) {
  SystemPortBinder binder;
  std::mt19937_64 rng(random_nonce());
  std::uniform_int_distribution<int> dist(kPortRangeFirst, kPortRangeLast);
  return pick_unused_port(
      binder, [&] { return static_cast<std::uint16_t>(dist(rng)); }, previous);
}

std::string port_file_path(const std::string& config_dir) { return config_dir + "/" + std::string(kPortFileName); }

std::optional<std::uint16_t> read_previous_port(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // At most five digits keep the value at or below 99999, so it cannot overflow; 70000 gets
  // through here and falls to the range test below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

Status write_previous_port(const std::string& path, std::uint16_t port) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << port << '\n';
    out.flush();
    // The flush comes first so that a full disk shows in the stream state before the old file is
    // replaced.
    if (!out) return err("cannot write " + tmp);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return err("cannot replace " + path);
  }
  return {};
}

}  // namespace corvanta::lib
