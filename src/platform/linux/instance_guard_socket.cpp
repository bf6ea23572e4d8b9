// Single instance over an abstract Unix socket. The running instance accepts only peers of its
// own user (checked with SO_PEERCRED) and confirms each launch with one byte.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/instance_guard.h"

namespace corvanta::platform {

namespace {

constexpr std::uint32_t kMaxArgs = 4096;
constexpr std::uint32_t kMaxMessage = 1u << 20;
constexpr int kIoTimeoutMs = 5000;

sockaddr_un abstract_address(const std::string& name, socklen_t& len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::size_t n = std::min(name.size(), sizeof(addr.sun_path) - 1);
  std::memcpy(addr.sun_path + 1, name.data(), n);  // leading NUL: abstract namespace
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

void set_timeouts(int fd) {
  timeval tv{kIoTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, char* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

class SocketListener : public InstanceListener {
 public:
  explicit SocketListener(int fd) : fd_(fd) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  }
  ~SocketListener() override { close(); }

  void start(std::function<void(LaunchRequest)> on_launch) override {
    thread_ = std::thread([this, cb = std::move(on_launch)] { loop(cb); });
  }

  void close() override {
    if (closed_.exchange(true)) return;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    for (int f : wake_)
      if (f >= 0) ::close(f);
  }

 private:
  void loop(const std::function<void(LaunchRequest)>& on_launch) {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int r = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || (fds[1].revents & POLLIN) || closed_) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Confirmed only once the launch has been taken in: a second launch that saw the
      // confirmation may end, so its arguments must not be lost after it.
      if (auto req = receive(client)) {
        on_launch(std::move(*req));
        (void)write_all(client, "1", 1);
      }
      ::close(client);
    }
  }

  // A launch from a peer of another user is dropped unanswered.
  static std::optional<LaunchRequest> receive(int client) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) return std::nullopt;
    set_timeouts(client);
    std::uint32_t size = 0;
    if (!read_all(client, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxMessage) return std::nullopt;
    std::string body(size, '\0');
    if (!read_all(client, body.data(), size)) return std::nullopt;
    auto decoded = decode_launch(body);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  }

  int fd_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> closed_{false};
  std::thread thread_;
};

// Sends the launch to the running instance; true once it confirmed.
bool hand_over(const sockaddr_un& addr, socklen_t len, const LaunchRequest& request) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  set_timeouts(fd);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    std::string body = encode_launch(request);
    std::string framed;
    put_u32(framed, static_cast<std::uint32_t>(body.size()));
    framed += body;
    char ack = 0;
    ok = write_all(fd, framed.data(), framed.size()) && read_all(fd, &ack, 1) && ack == '1';
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string encode_launch(const LaunchRequest& request) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(request.args.size()));
  for (const auto& a : request.args) {
    put_u32(out, static_cast<std::uint32_t>(a.size()));
    out += a;
  }
  put_u32(out, static_cast<std::uint32_t>(request.cwd.size()));
  out += request.cwd;
  return out;
}

Result<LaunchRequest> decode_launch(const std::string& bytes) {
  std::size_t pos = 0;
  auto u32 = [&](std::uint32_t& v) {
    if (bytes.size() - pos < sizeof v) return false;
    std::memcpy(&v, bytes.data() + pos, sizeof v);
    pos += sizeof v;
    return true;
  };
  auto text = [&](std::string& s) {
    std::uint32_t n = 0;
    if (!u32(n) || bytes.size() - pos < n) return false;
    s.assign(bytes, pos, n);
    pos += n;
    return true;
  };
  LaunchRequest req;
  std::uint32_t count = 0;
  if (!u32(count) || count > kMaxArgs) return err("malformed launch message");
  req.args.resize(count);
  for (auto& a : req.args)
    if (!text(a)) return err("malformed launch message");
  if (!text(req.cwd) || pos != bytes.size()) return err("malformed launch message");
  return req;
}

Result<InstanceClaim> claim_instance(const std::string& name, const LaunchRequest& request) {
  socklen_t len = 0;
  sockaddr_un addr = abstract_address(name, len);
  // The holder may be ending while we try: retry a few times between bind and connect.
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return err(std::string("failed to create the instance socket: ") + std::strerror(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
      if (::listen(fd, 16) != 0) {
        int e = errno;
        ::close(fd);
        return err(std::string("failed to listen on the instance socket: ") + std::strerror(e));
      }
      InstanceClaim claim;
      claim.listener = std::make_unique<SocketListener>(fd);
      return claim;
    }
    int e = errno;
    ::close(fd);
    if (e != EADDRINUSE) return err(std::string("failed to bind the instance socket: ") + std::strerror(e));
    if (hand_over(addr, len, request)) {
      InstanceClaim claim;
      claim.handed_over = true;
      return claim;
    }
    ::usleep(50 * 1000);
  }
  return err("another instance is running but did not answer");
}

}  // namespace corvanta::platform
