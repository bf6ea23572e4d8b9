// Single instance over a Unix socket. The channel is a socket file in the user's private runtime
// folder, or an abstract socket where there is none. Both ends check who is on the other side
// (SO_PEERCRED): the running instance serves only its own user, and a launch hands its arguments
// only to a listener of its own user. The running instance serves every connection at once, each
// with a deadline, and confirms each launch with one byte; a launch that retries carries the same
// nonce, so it is delivered once.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

#include "platform/instance_guard.h"

namespace corvanta::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMaxArgs = 4096;
constexpr std::uint32_t kMaxMessage = 1u << 20;
constexpr std::size_t kNonceSize = 16;
constexpr std::size_t kFrameHead = sizeof(std::uint32_t) + kNonceSize;
// A whole launch message must arrive within this time; a slower peer is dropped.
constexpr int kMessageDeadlineMs = 2000;
// Connections served at once; more are closed at once (a launch retries).
constexpr std::size_t kMaxConnections = 64;
// Launches remembered to drop a retried one.
constexpr std::size_t kRememberedNonces = 64;
constexpr int kAttempts = 20;

struct Address {
  sockaddr_un addr{};
  socklen_t len = 0;
  std::string path;  // empty for an abstract name
};

Address abstract_address(const std::string& name) {
  Address a;
  a.addr.sun_family = AF_UNIX;
  std::size_t n = std::min(name.size(), sizeof(a.addr.sun_path) - 1);
  std::memcpy(a.addr.sun_path + 1, name.data(), n);  // leading NUL: abstract namespace
  a.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return a;
}

// A socket file in $XDG_RUNTIME_DIR, when that folder is the user's own and closed to others.
std::optional<Address> runtime_address(const std::string& name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || dir[0] != '/') return std::nullopt;
  struct stat st {};
  if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return std::nullopt;
  Address a;
  a.path = std::string(dir) + "/" + name;
  if (a.path.size() >= sizeof(a.addr.sun_path)) return std::nullopt;
  a.addr.sun_family = AF_UNIX;
  std::memcpy(a.addr.sun_path, a.path.data(), a.path.size());
  a.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + a.path.size() + 1);
  return a;
}

bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(0, left));
}

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

class SocketListener : public InstanceListener {
 public:
  SocketListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~SocketListener() override { close(); }

  void start(std::function<void(LaunchRequest)> on_launch) override {
    thread_ = std::thread([this, cb = std::move(on_launch)] { loop(cb); });
  }

  void close() override {
    if (closed_.exchange(true)) return;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (auto& c : conns_) ::close(c.fd);
    conns_.clear();
    if (!path_.empty()) ::unlink(path_.c_str());
    ::close(fd_);
    for (int f : wake_)
      if (f >= 0) ::close(f);
  }

 private:
  struct Conn {
    int fd;
    Clock::time_point deadline;
    std::string buf;
  };

  void loop(const std::function<void(LaunchRequest)>& on_launch) {
    std::vector<pollfd> fds;
    for (;;) {
      fds.assign({{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
      int timeout = -1;
      for (auto& c : conns_) {
        fds.push_back({c.fd, POLLIN, 0});
        int left = remaining_ms(c.deadline);
        timeout = timeout < 0 ? left : std::min(timeout, left);
      }
      int r = ::poll(fds.data(), fds.size(), timeout);
      if (r < 0 && errno != EINTR) return;
      if (closed_ || (fds[1].revents & POLLIN)) return;
      // Connections first (their indexes match fds), then new ones, then the expired.
      std::vector<bool> done(conns_.size(), false);
      for (std::size_t i = 0; r > 0 && i < conns_.size(); ++i)
        if (fds[i + 2].revents) done[i] = serve(conns_[i], on_launch);
      const auto now = Clock::now();
      std::deque<Conn> kept;
      for (std::size_t i = 0; i < conns_.size(); ++i) {
        if (done[i] || conns_[i].deadline <= now) ::close(conns_[i].fd);
        else kept.push_back(std::move(conns_[i]));
      }
      conns_.swap(kept);
      if (r > 0 && (fds[0].revents & POLLIN)) accept_all();
    }
  }

  void accept_all() {
    for (;;) {
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // A peer of another user, or one beyond the limit, is dropped unanswered.
      if (!same_user(client) || conns_.size() >= kMaxConnections) {
        ::close(client);
        continue;
      }
      conns_.push_back({client, Clock::now() + std::chrono::milliseconds(kMessageDeadlineMs), {}});
    }
  }

  // Reads what the peer sent; true when the connection is finished with.
  bool serve(Conn& c, const std::function<void(LaunchRequest)>& on_launch) {
    char chunk[64 * 1024];
    for (;;) {
      std::size_t want = sizeof chunk;
      if (c.buf.size() >= sizeof(std::uint32_t)) {
        std::uint32_t size = 0;
        std::memcpy(&size, c.buf.data(), sizeof size);
        if (size > kMaxMessage) return true;
        const std::size_t total = kFrameHead + size;
        if (c.buf.size() >= total) break;
        want = std::min(want, total - c.buf.size());
      } else {
        want = sizeof(std::uint32_t) - c.buf.size();
      }
      ssize_t n = ::recv(c.fd, chunk, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (n <= 0) return true;
      c.buf.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string nonce = c.buf.substr(sizeof(std::uint32_t), kNonceSize);
    auto decoded = decode_launch(c.buf.substr(kFrameHead));
    if (!decoded) return true;
    // Confirmed only once the launch has been taken in: a second launch that saw the confirmation
    // may end, so its arguments must not be lost after it. A retry of a delivered launch is only
    // confirmed again.
    if (std::find(seen_.begin(), seen_.end(), nonce) == seen_.end()) {
      seen_.push_back(nonce);
      if (seen_.size() > kRememberedNonces) seen_.pop_front();
      on_launch(std::move(*decoded));
    }
    (void)::send(c.fd, "1", 1, MSG_NOSIGNAL);
    return true;
  }

  int fd_;
  std::string path_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> closed_{false};
  std::thread thread_;
  // Listener thread only.
  std::deque<Conn> conns_;
  std::deque<std::string> seen_;
};

enum class Handover { Delivered, Foreign, Absent, Failed };

bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

// Offers the framed launch to whoever listens at `a`.
Handover hand_over(const Address& a, const std::string& framed) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Handover::Failed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kMessageDeadlineMs);
  timeval tv{kMessageDeadlineMs / 1000, (kMessageDeadlineMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // a full backlog makes connect wait
  Handover result = Handover::Failed;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) result = Handover::Absent;
  } else if (!same_user(fd)) {
    result = Handover::Foreign;  // nothing is sent to it
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t sent = 0;
    while (sent < framed.size()) {
      ssize_t w = ::send(fd, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
      if (w > 0) sent += static_cast<std::size_t>(w);
      else if (w < 0 && errno == EINTR) continue;
      else if (w < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, deadline)) continue;
      else break;
    }
    char ack = 0;
    if (sent == framed.size() && wait_for(fd, POLLIN, deadline) && ::recv(fd, &ack, 1, 0) == 1 && ack == '1')
      result = Handover::Delivered;
  }
  ::close(fd);
  return result;
}

std::string frame(const LaunchRequest& request) {
  std::string body = encode_launch(request);
  std::string nonce(kNonceSize, '\0');
  std::size_t got = 0;
  while (got < kNonceSize) {
    ssize_t n = ::getrandom(nonce.data() + got, kNonceSize - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  return out + nonce + body;
}

Result<InstanceClaim> listen_on(int fd, const Address& a) {
  if (::listen(fd, 64) != 0) {
    int e = errno;
    ::close(fd);
    return err(std::string("failed to listen on the instance socket: ") + std::strerror(e));
  }
  InstanceClaim claim;
  claim.listener = std::make_unique<SocketListener>(fd, a.path);
  return claim;
}

Result<InstanceClaim> settled(Handover h) {
  InstanceClaim claim;
  claim.handed_over = h == Handover::Delivered;
  claim.foreign_holder = h == Handover::Foreign;
  return claim;
}

// A socket file: who listens there is asked first; a file nobody listens on is left over from an
// instance that ended and is replaced. A lock file keeps two launches from both replacing it.
Result<InstanceClaim> claim_path(const Address& a, const std::string& framed) {
  int lock = ::open((a.path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock >= 0)
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  Result<InstanceClaim> out = err("another instance is running but did not answer");
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Handover h = hand_over(a, framed);
    if (h == Handover::Delivered || h == Handover::Foreign) {
      out = settled(h);
      break;
    }
    if (h == Handover::Absent) {
      ::unlink(a.path.c_str());
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) {
        out = err(std::string("failed to create the instance socket: ") + std::strerror(errno));
        break;
      }
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) {
        out = listen_on(fd, a);
        break;
      }
      int e = errno;
      ::close(fd);
      if (e != EADDRINUSE) {
        out = err(std::string("failed to bind the instance socket: ") + std::strerror(e));
        break;
      }
    }
    ::usleep(50 * 1000);
  }
  if (lock >= 0) ::close(lock);
  return out;
}

// An abstract name: binding it is the claim; when it is taken, its holder is asked.
Result<InstanceClaim> claim_abstract(const Address& a, const std::string& framed) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return err(std::string("failed to create the instance socket: ") + std::strerror(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) return listen_on(fd, a);
    int e = errno;
    ::close(fd);
    if (e != EADDRINUSE) return err(std::string("failed to bind the instance socket: ") + std::strerror(e));
    // The holder may be ending while we try: retry a few times between bind and connect.
    Handover h = hand_over(a, framed);
    if (h == Handover::Delivered || h == Handover::Foreign) return settled(h);
    ::usleep(50 * 1000);
  }
  return err("another instance is running but did not answer");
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
  const std::string framed = frame(request);
  if (auto path = runtime_address(name)) return claim_path(*path, framed);
  return claim_abstract(abstract_address(name), framed);
}

}  // namespace corvanta::platform
