#include "lib/asset_server.h"

// One event thread owns every connection (epoll, non-blocking sockets) and only moves bytes;
// decoding an asset, the first-page hold and raw-body commands run on a worker pool. A client
// that is slow, idle or hostile therefore costs a socket and a small buffer, never a thread, and
// every request is judged from its head before any body byte is read:
// - the whole head must arrive within kHeadDeadline of its first byte and stay within
//   kMaxHeadBytes / kMaxHeaderLines;
// - a connection with no request in progress is closed after kIdleDeadline;
// - a body or an answer that makes no progress for kStallDeadline ends the connection;
// - a refused request is answered at once, the rest of what the client sends is discarded for a
//   moment (so it sees the answer rather than a reset) and the connection is closed.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/ascii.h"
#include "common/percent.h"
#include "common/task_pool.h"
#include "common/url.h"
#include "shell/asset_hooks.h"
#include "lib/asset_resolve.h"
#include "lib/csp.h"
#include "lib/http_head.h"
#include "lib/ws_frame.h"
#include "shell/app.h"
#include "shell/context.h"

namespace corvanta::lib {

// The hooks are the shell's: it hangs the raw-body endpoint and the first-page gate on this server.
using shell::asset_hooks;
using shell::AssetHooks;
using shell::kMaxRawBodyBytes;
using shell::kMaxSocketMessageBytes;
using shell::RawRequest;
using shell::RawResponse;
using shell::SocketHooks;
using shell::SocketLink;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kHeadDeadline = std::chrono::seconds(2);
constexpr auto kIdleDeadline = std::chrono::seconds(5);
constexpr auto kStallDeadline = std::chrono::seconds(5);
constexpr auto kDrainDeadline = std::chrono::seconds(1);
// A streamed body's reader may pause (the page reads it as it goes); past this, it is gone.
constexpr auto kStreamStall = std::chrono::minutes(5);
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::uint64_t kListenKey = 0, kWakeKey = 1;

bool debug_logging() {
  static const bool on = [] {
    const char* v = std::getenv("CORVANTA_LOG");
    return v && std::string(v) == "debug";
  }();
  return on;
}

const char* reason_text(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

struct Answer {
  int status = 200;
  std::string content_type;
  std::string policy;  // Content-Security-Policy, HTML pages only
  std::string etag;    // the file's validator, files other than pages
  std::string body;
  bool head_only = false;  // HEAD: the headers of the GET answer, no body
};

Answer text_answer(int status) {
  Answer a;
  a.status = status;
  a.content_type = "text/plain";
  a.body = reason_text(status);
  return a;
}

// The status line and headers of an answer.
std::string answer_head(const Answer& a, bool keep_alive) {
  std::string h = "HTTP/1.1 " + std::to_string(a.status) + " " + reason_text(a.status) + "\r\n";
  if (!a.content_type.empty()) h += "Content-Type: " + a.content_type + "\r\n";
  h += "Cache-Control: no-cache\r\n";
  if (!a.etag.empty()) h += "ETag: " + a.etag + "\r\n";
  if (!a.policy.empty()) h += "Content-Security-Policy: " + a.policy + "\r\n";
  // A 304 has no body by definition; its length would describe the file it stands for.
  if (a.status != 304) h += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
  if (!keep_alive) h += "Connection: close\r\n";
  h += "\r\n";
  return h;
}

// Sends what the socket takes without waiting, from `done` on; returns the new count, or -1 when
// the connection failed.
ssize_t send_some(int fd, const std::string& head, const std::string& body, std::size_t done) {
  const std::size_t total = head.size() + body.size();
  while (done < total) {
    iovec iov[2];
    int cnt = 0;
    if (done < head.size()) {
      iov[cnt++] = {const_cast<char*>(head.data()) + done, head.size() - done};
      if (!body.empty()) iov[cnt++] = {const_cast<char*>(body.data()), body.size()};
    } else {
      std::size_t off = done - head.size();
      iov[cnt++] = {const_cast<char*>(body.data()) + off, body.size() - off};
    }
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = std::size_t(cnt);
    ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      return -1;
    }
    done += std::size_t(n);
  }
  return ssize_t(done);
}

// Connections beyond this many make room by dropping the oldest one that has no request in
// progress; the limit itself follows the process's descriptor limit.
std::size_t connection_limit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 512;
  // Raise the soft limit so a flood of loopback connections meets our limit, not accept()'s.
  if (r.rlim_cur < r.rlim_max) {
    r.rlim_cur = std::min<rlim_t>(r.rlim_max, 1 << 16);
    ::setrlimit(RLIMIT_NOFILE, &r);
    ::getrlimit(RLIMIT_NOFILE, &r);
  }
  if (r.rlim_cur < 256) return 64;
  return std::min<std::size_t>(r.rlim_cur - 192, 16384);
}

// Turns a client's frames into messages, joining fragments and picking out pings and the end.
struct FrameReader {
  std::string in;    // what arrived and is not a whole frame yet
  std::string frag;  // a message arriving in fragments
  WsOpcode frag_op = WsOpcode::Continuation;

  enum class Kind { NeedMore, Message, Ping, End };
  struct Step {
    Kind kind = Kind::NeedMore;
    bool binary = false;
    std::string payload;
    std::uint16_t code = 1000;  // the close code, for End
  };

  Step next() {
    WsFrame f;
    for (;;) {
      WsParse r = take_ws_frame(in, kMaxSocketMessageBytes, f);
      if (r == WsParse::NeedMore) return {};
      if (r == WsParse::Error) return {Kind::End, false, {}, 1002};
      switch (f.opcode) {
        case WsOpcode::Close: return {Kind::End, false, {}, 1000};
        case WsOpcode::Ping: return {Kind::Ping, false, std::move(f.payload)};
        case WsOpcode::Pong: break;
        case WsOpcode::Continuation: {
          if (frag.empty() && frag_op == WsOpcode::Continuation) return {Kind::End, false, {}, 1002};
          if (frag.size() + f.payload.size() > kMaxSocketMessageBytes) return {Kind::End, false, {}, 1009};
          frag += f.payload;
          if (!f.fin) break;
          Step done{Kind::Message, frag_op == WsOpcode::Binary, std::move(frag)};
          frag.clear();
          frag_op = WsOpcode::Continuation;
          return done;
        }
        default:  // Text, Binary
          if (!f.fin) {
            frag = std::move(f.payload);
            frag_op = f.opcode;
            break;
          }
          return {Kind::Message, f.opcode == WsOpcode::Binary, std::move(f.payload)};
      }
    }
  }
};

// The sending side of an upgraded connection, shared with the threads that send on it (and, with
// an opener that reads on its own loop, its reading side too). The descriptor is closed only under
// `m`, so a late send or read never reaches a reused descriptor.
struct SocketOut : SocketLink {
  std::mutex m;
  int fd = -1;
  bool closed = false;
  bool close_asked = false;
  std::uint16_t close_code = 1000;  // the code of the close frame once `close_asked`
  std::string pending;              // what the socket did not take at once; the event thread sends it
  std::size_t pending_sent = 0;     // how much of `pending` is already sent
  std::function<void()> wake;       // asks the event thread to look at this connection
  // The server's thread reads until the secret; then, with an opener that reads on its own loop,
  // the opener does (under `m`).
  FrameReader reader;
  bool read_elsewhere = false;

  bool send(bool binary, std::string_view payload) override {
    std::string frame = ws_frame(binary ? WsOpcode::Binary : WsOpcode::Text, payload);
    std::lock_guard l(m);
    if (closed) return false;
    return queue_locked(frame);
  }
  // Sends at once what the socket takes; the rest waits for the event thread.
  bool queue_locked(const std::string& frame) {
    if (!pending.empty()) {
      pending += frame;
      return true;
    }
    ssize_t sent = send_some(fd, std::string(), frame, 0);
    if (sent < 0) {
      close_asked = true;
      wake();
      return false;
    }
    if (std::size_t(sent) < frame.size()) {
      pending.assign(frame, std::size_t(sent));
      wake();
    }
    return true;
  }
  void close() override {
    {
      std::lock_guard l(m);
      if (closed) return;
      close_asked = true;
    }
    wake();
  }
  std::size_t backlog() override {
    std::lock_guard l(m);
    return pending.size() - pending_sent;
  }
  int descriptor() const override { return fd; }

  bool read(const std::function<void(bool, std::string)>& each) override {
    std::vector<FrameReader::Step> got;
    bool open = true;
    {
      std::lock_guard l(m);
      if (closed || close_asked || !read_elsewhere) return false;
      char buf[kReadChunk];
      for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          reader.in.append(buf, std::size_t(n));
          if (std::size_t(n) < sizeof buf) break;
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        open = false;  // the client went, or the connection failed
        break;
      }
      // What arrived before the end is still delivered.
      for (;;) {
        auto step = reader.next();
        if (step.kind == FrameReader::Kind::NeedMore) break;
        if (step.kind == FrameReader::Kind::Ping) {
          if (!queue_locked(ws_frame(WsOpcode::Pong, step.payload))) open = false;
          continue;
        }
        if (step.kind == FrameReader::Kind::End) {
          close_code = step.code;
          open = false;
          break;
        }
        got.push_back(std::move(step));
      }
    }
    // Messages first: once the close is asked for, the server thread may report it at any moment.
    for (auto& step : got) each(step.binary, std::move(step.payload));
    if (!open) {
      {
        std::lock_guard l(m);
        close_asked = true;
      }
      wake();
    }
    return open;
  }
};

struct Conn {
  enum class State { Head, Body, Busy, Write, Drain, Socket };
  int fd = -1;
  std::uint64_t id = 0;
  State state = State::Head;
  std::uint32_t interest = 0;
  Clock::time_point deadline;
  bool head_started = false;
  std::string in;  // the head being read, then whatever follows it
  std::size_t scanned = 0;
  // Raw-body request being received.
  RawRequest raw;
  std::uint64_t body_left = 0;
  bool keep_alive = true;
  // Answer being sent.
  std::string out_head, out_body;
  std::size_t out_done = 0;
  bool close_after = false;
  bool gone = false;                   // the client went away while a worker had the request
  Clock::time_point head_at, body_at;  // for debug timing lines
  // An upgraded command socket.
  std::shared_ptr<SocketOut> sock;
  bool sock_proven = false;  // the secret has arrived
};

}  // namespace

struct AssetServer::Impl {
  int listen_fd = -1;
  int epoll_fd = -1;
  int wake_fd = -1;
  int spare_fd = -1;  // given up to accept-and-close when the process is out of descriptors
  std::uint16_t port = 0;
  std::string host_a, host_b;  // the two Host values served
  std::size_t max_conns = 512;
  std::shared_ptr<const shell::AssetProvider> assets;
  std::string policy;

  std::thread thread;
  std::mutex m;  // start/stop
  bool started = false;
  bool stopped = false;
  std::atomic<bool> stopping{false};

  std::unordered_map<std::uint64_t, std::unique_ptr<Conn>> conns;  // event thread only
  std::uint64_t next_id = 2;

  std::mutex done_m;
  struct Done {
    std::uint64_t id;
    Answer answer;
    std::string head;
    ssize_t sent;  // bytes the worker already sent; -1 when sending failed
  };
  std::vector<Done> done;                 // answers from the workers
  std::vector<std::uint64_t> sock_wakes;  // upgraded connections with something to send or to close
  std::uint64_t sock_id = 0;              // the one upgraded connection, 0 when none (event thread)
  std::unique_ptr<TaskPool> workers;
  // Bodies being streamed, so that stop() can end the waits of their workers.
  std::mutex streams_m;
  std::vector<std::shared_ptr<shell::StreamedBody>> streams;

  ~Impl() {
    for (int fd : {listen_fd, epoll_fd, wake_fd, spare_fd})
      if (fd >= 0) ::close(fd);
  }

  // --- event thread ---

  void loop() {
    std::vector<epoll_event> events(256);
    while (!stopping) {
      int n = ::epoll_wait(epoll_fd, events.data(), int(events.size()), 250);
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n; ++i) {
        std::uint64_t key = events[i].data.u64;
        if (key == kListenKey) {
          accept_all();
        } else if (key == kWakeKey) {
          take_answers();
        } else if (auto it = conns.find(key); it != conns.end()) {
          on_event(*it->second, events[i].events);
        }
      }
      expire();
    }
    // A connection a worker still holds is closed once the workers are done (stop()).
    std::vector<Conn*> idle;
    for (auto& [id, c] : conns)
      if (c->state != Conn::State::Busy) idle.push_back(c.get());
    for (Conn* c : idle) close_conn(*c);
  }

  void accept_all() {
    for (;;) {
      int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if ((errno == EMFILE || errno == ENFILE) && spare_fd >= 0) {
          // Take the connection off the queue and close it, or the listener stays readable.
          ::close(spare_fd);
          int x = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
          if (x >= 0) ::close(x);
          spare_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
          continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      if (conns.size() >= max_conns && !evict_one()) {
        ::close(fd);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->id = next_id++;
      c->deadline = Clock::now() + kIdleDeadline;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = c->id;
      if (::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        continue;
      }
      c->interest = EPOLLIN;
      conns.emplace(c->id, std::move(c));
    }
  }

  // Drops the oldest connection that is waiting for a request (or being discarded).
  bool evict_one() {
    Conn* oldest = nullptr;
    for (auto& [id, c] : conns)
      if ((c->state == Conn::State::Head || c->state == Conn::State::Drain) && (!oldest || c->id < oldest->id))
        oldest = c.get();
    if (!oldest) return false;
    close_conn(*oldest);
    return true;
  }

  void close_conn(Conn& c) {
    if (c.sock) {
      {
        std::lock_guard l(c.sock->m);
        c.sock->closed = true;
        ::close(c.fd);  // also leaves the epoll set
      }
      sock_id = 0;
      bool proven = c.sock_proven;
      conns.erase(c.id);
      if (proven) {
        if (auto closed = asset_hooks().socket.closed) closed();
      }
      return;
    }
    ::close(c.fd);  // also leaves the epoll set
    conns.erase(c.id);
  }

  void set_interest(Conn& c, std::uint32_t events) {
    if (c.interest == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = c.id;
    ::epoll_ctl(epoll_fd, EPOLL_CTL_MOD, c.fd, &ev);
    c.interest = events;
  }

  void expire() {
    auto now = Clock::now();
    std::vector<Conn*> late;
    for (auto& [id, c] : conns)
      if (c->state != Conn::State::Busy && now >= c->deadline) late.push_back(c.get());
    for (Conn* c : late) close_conn(*c);
  }

  void on_event(Conn& c, std::uint32_t events) {
    if (events & (EPOLLERR | EPOLLHUP)) {
      if (c.state == Conn::State::Busy) {
        // A worker may be sending on it: keep the descriptor until its answer comes back.
        ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
        c.gone = true;
        return;
      }
      close_conn(c);
      return;
    }
    if (c.state == Conn::State::Write) {
      if (events & EPOLLOUT) write_some(c);
      return;
    }
    if (c.state == Conn::State::Socket) {
      if (events & EPOLLOUT) flush_socket(c);
      if (events & EPOLLIN) read_socket(c);
      return;
    }
    if (!(events & EPOLLIN)) return;
    char buf[kReadChunk];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno != EAGAIN && errno != EINTR) close_conn(c);
      return;
    }
    if (n == 0) {
      close_conn(c);
      return;
    }
    std::string_view got(buf, std::size_t(n));
    switch (c.state) {
      case Conn::State::Drain: return;  // discarded
      case Conn::State::Body:
        c.deadline = Clock::now() + kStallDeadline;
        take_body(c, got);
        return;
      case Conn::State::Head:
        c.in.append(got);
        read_head(c);
        return;
      default: return;
    }
  }

  void read_head(Conn& c) {
    if (c.in.empty()) return;
    if (!c.head_started) {
      c.head_started = true;
      c.deadline = Clock::now() + kHeadDeadline;  // not extended by later bytes
    }
    auto end = find_head_end(c.in, c.scanned);
    if (!end) {
      c.scanned = c.in.size();
      if (c.in.size() > kMaxHeadBytes) refuse(c, text_answer(431));
      return;
    }
    auto parsed = parse_request_head(std::string_view(c.in).substr(0, *end));
    c.in.erase(0, *end);
    c.scanned = 0;
    c.head_started = false;
    if (!parsed.head) {
      refuse(c, text_answer(parsed.error.status));
      return;
    }
    c.head_at = Clock::now();
    on_head(c, *parsed.head);
  }

  bool host_allowed(const RequestHead& head) const {
    auto hosts = head.values("host");
    if (hosts.size() != 1) return false;
    std::string h = ascii_lower(hosts[0]);
    return h == host_a || h == host_b;
  }

  void on_head(Conn& c, const RequestHead& head) {
    if (!host_allowed(head)) return refuse(c, text_answer(403));
    auto length = body_length(head);
    if (!length) return refuse(c, text_answer(head.first("transfer-encoding") ? 501 : 400));
    c.keep_alive = keeps_alive(head);
    std::string path(strip_query(head.target));
    if (path == kSocketPath) return upgrade(c, head);
    if (path.starts_with(shell::kBodyPathPrefix)) return serve_body(c, head, path, *length);
    if (!path.starts_with("/__ipc/")) {
      // Asset requests carry no body worth reading: answer, then close instead of reading it.
      if (*length > 0) c.keep_alive = false;
      bool head_only = head.method == "HEAD";
      std::string validators;
      for (auto v : head.values("if-none-match")) validators += std::string(validators.empty() ? "" : ",") + std::string(v);
      dispatch(c, [this, path, head_only, validators = std::move(validators)] {
        Answer a = serve_asset(path, validators);
        a.head_only = head_only;
        return a;
      });
      return;
    }
    const AssetHooks hooks = asset_hooks();
    if (!hooks.ipc) return refuse(c, text_answer(404));
    RawRequest raw;
    raw.method = head.method;
    raw.path = path;
    // Header values arrive percent-encoded once more by the bridge (header bytes must be ASCII).
    for (const auto& [k, v] : head.headers) raw.headers.emplace(k, percent_decode(v));
    if (hooks.ipc_admit) {
      if (auto refusal = hooks.ipc_admit(raw)) return refuse(c, raw_answer(std::move(*refusal)));
    }
    if (*length > kMaxRawBodyBytes) return refuse(c, text_answer(413));
    auto file = BodyFile::create();
    if (!file) return refuse(c, text_answer(500));
    raw.body_file = std::move(*file);
    c.raw = std::move(raw);
    c.body_left = *length;
    c.state = Conn::State::Body;
    c.deadline = Clock::now() + kStallDeadline;
    auto expect = head.first("expect");
    if (expect && ascii_lower(*expect) == "100-continue" && c.body_left > 0) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      (void)::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
    }
    std::string rest = std::move(c.in);
    c.in.clear();
    take_body(c, rest);
  }

  // --- streamed bodies ---

  void serve_body(Conn& c, const RequestHead& head, const std::string& path, std::uint64_t length) {
    if (head.method != "GET") return refuse(c, text_answer(405));
    if (length > 0) return refuse(c, text_answer(400));
    const AssetHooks hooks = asset_hooks();
    RawRequest raw;
    raw.method = head.method;
    raw.path = path;
    for (const auto& [k, v] : head.headers) raw.headers.emplace(k, percent_decode(v));
    auto body = hooks.body ? hooks.body(raw) : std::nullopt;
    if (!body) return refuse(c, text_answer(404));
    auto shared = std::make_shared<shell::StreamedBody>(std::move(*body));
    {
      std::lock_guard l(streams_m);
      streams.push_back(shared);
    }
    c.state = Conn::State::Busy;
    set_interest(c, 0);
    workers->spawn([this, id = c.id, fd = c.fd, keep = c.keep_alive, shared] {
      const bool whole = stream_body(fd, keep, *shared);
      {
        std::lock_guard l(streams_m);
        streams.erase(std::remove(streams.begin(), streams.end(), shared), streams.end());
      }
      // Everything is sent: the connection waits for its next request (or closes when it failed).
      post(Done{id, Answer{}, std::string(), whole ? 0 : -1});
    });
  }

  // Sends `head` and `body` whole, waiting for the socket while it is full; false when the
  // connection failed, made no progress for kStreamStall, or the server is stopping.
  bool send_all(int fd, const std::string& head, const std::string& body = std::string()) {
    const std::size_t total = head.size() + body.size();
    std::size_t done = 0;
    auto last_progress = Clock::now();
    while (done < total) {
      ssize_t n = send_some(fd, head, body, done);
      if (n < 0 || stopping) return false;
      if (std::size_t(n) > done) {
        done = std::size_t(n);
        last_progress = Clock::now();
        continue;
      }
      if (Clock::now() - last_progress > kStreamStall) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 250);
    }
    return true;
  }

  // The head, then each piece as it comes (chunked when the length is unknown). A body that breaks
  // off ends the response short of its length or its last chunk, so the reader sees an error.
  bool stream_body(int fd, bool keep, shell::StreamedBody& body) {
    const bool chunked = !body.length;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\n";
    head += chunked ? std::string("Transfer-Encoding: chunked\r\n")
                    : "Content-Length: " + std::to_string(*body.length) + "\r\n";
    if (!keep) head += "Connection: close\r\n";
    head += "\r\n";
    if (!send_all(fd, head)) {
      body.cancel();
      return false;
    }
    std::uint64_t sent = 0;
    for (;;) {
      shell::BodyPiece piece = body.next();
      if (piece.failed) return false;
      if (!piece.bytes.empty()) {
        sent += piece.bytes.size();
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.bytes.size());
        const bool ok = (!body.length || sent <= *body.length) &&
                        (chunked ? send_all(fd, size, piece.bytes) && send_all(fd, "\r\n") : send_all(fd, piece.bytes));
        if (!ok) {
          body.cancel();
          return false;
        }
      }
      if (piece.end) return chunked ? send_all(fd, "0\r\n\r\n") : sent == *body.length;
    }
  }

  // --- the command socket ---

  static constexpr std::string_view kSocketPath = "/__ipc/socket";

  static bool has_token(const std::optional<std::string_view>& value, std::string_view token) {
    if (!value) return false;
    std::string v = ascii_lower(*value);
    for (std::size_t at = 0; at <= v.size();) {
      std::size_t end = v.find(',', at);
      if (end == std::string::npos) end = v.size();
      std::string_view part(v.data() + at, end - at);
      while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
      while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
      if (part == token) return true;
      at = end + 1;
    }
    return false;
  }

  void upgrade(Conn& c, const RequestHead& head) {
    const SocketHooks hooks = asset_hooks().socket;
    if (hooks.secret.empty()) return refuse(c, text_answer(404));
    if (head.method != "GET") return refuse(c, text_answer(405));
    auto key = head.first("sec-websocket-key");
    auto version = head.first("sec-websocket-version");
    if (!has_token(head.first("upgrade"), "websocket") || !has_token(head.first("connection"), "upgrade") || !key ||
        key->empty() || !version || *version != "13")
      return refuse(c, text_answer(400));
    auto origins = head.values("origin");
    if (origins.size() != 1 || origins[0] != hooks.origin) return refuse(c, text_answer(403));
    if (sock_id != 0) return refuse(c, text_answer(409));
    std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        ws_accept_key(*key) + "\r\n\r\n";
    auto out = std::make_shared<SocketOut>();
    out->fd = c.fd;
    out->wake = [this, id = c.id] {
      {
        std::lock_guard l(done_m);
        sock_wakes.push_back(id);
      }
      std::uint64_t one = 1;
      (void)!::write(wake_fd, &one, sizeof one);
    };
    c.sock = out;
    c.state = Conn::State::Socket;
    sock_id = c.id;
    // The secret must follow promptly; once it has, the connection lives as long as the page.
    c.deadline = Clock::now() + kHeadDeadline;
    out->pending = std::move(answer);
    out->reader.in = std::move(c.in);
    c.in.clear();
    flush_socket(c);
    if (conns.count(c.id) && !c.sock->reader.in.empty()) take_frames(c);
  }

  void read_socket(Conn& c) {
    char buf[kReadChunk];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno != EAGAIN && errno != EINTR) close_conn(c);
      return;
    }
    if (n == 0) return close_conn(c);
    c.sock->reader.in.append(buf, std::size_t(n));
    take_frames(c);
  }

  // Ends the connection with a close frame carrying `code`.
  void end_socket(Conn& c, std::uint16_t code) {
    std::string body{char(code >> 8), char(code & 0xff)};
    std::string frame = ws_frame(WsOpcode::Close, body);
    (void)send_some(c.fd, std::string(), frame, 0);
    close_conn(c);
  }

  void take_frames(Conn& c) {
    const std::uint64_t id = c.id;
    for (;;) {
      auto it = conns.find(id);
      if (it == conns.end()) return;  // closed by a hook on the way
      Conn& k = *it->second;
      // From the secret on, the opener may read: what is left is its to take.
      if (k.sock->read_elsewhere) return;
      auto step = k.sock->reader.next();
      switch (step.kind) {
        case FrameReader::Kind::NeedMore: return;
        case FrameReader::Kind::End: return end_socket(k, step.code);
        case FrameReader::Kind::Ping: {
          std::lock_guard l(k.sock->m);
          k.sock->pending += ws_frame(WsOpcode::Pong, step.payload);
          break;
        }
        case FrameReader::Kind::Message: on_socket_message(k, step.binary, std::move(step.payload)); break;
      }
      if (conns.count(id)) flush_socket(*conns.at(id));
    }
  }

  void on_socket_message(Conn& c, bool binary, std::string payload) {
    const SocketHooks hooks = asset_hooks().socket;
    if (!c.sock_proven) {
      if (binary || hooks.secret.empty() || !same_text(payload, hooks.secret)) return end_socket(c, 1008);
      c.sock_proven = true;
      c.deadline = Clock::time_point::max();
      if (hooks.own_loop) {
        std::lock_guard l(c.sock->m);
        c.sock->read_elsewhere = true;
      }
      if (hooks.opened) hooks.opened(c.sock);
      return;
    }
    if (hooks.message) hooks.message(binary, std::move(payload));
  }

  // Constant-time comparison of a secret.
  static bool same_text(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
  }

  // Sends what is waiting on an upgraded connection, and closes it when that was asked.
  void flush_socket(Conn& c) {
    bool failed = false, close_now = false, more = false, elsewhere = false;
    std::uint16_t code = 1000;
    {
      std::lock_guard l(c.sock->m);
      auto& out = *c.sock;
      if (!out.pending.empty()) {
        ssize_t sent = send_some(c.fd, std::string(), out.pending, out.pending_sent);
        if (sent < 0) {
          failed = true;
        } else {
          out.pending_sent = std::size_t(sent);
          // The sent front goes only once it is most of the buffer: erasing it at every partial
          // send moved the whole backlog each time, under the lock the senders wait on.
          if (out.pending_sent == out.pending.size()) {
            out.pending.clear();
            out.pending_sent = 0;
          } else if (out.pending_sent > (1u << 20) && out.pending_sent * 2 > out.pending.size()) {
            out.pending.erase(0, out.pending_sent);
            out.pending_sent = 0;
          }
        }
      }
      more = !c.sock->pending.empty();
      close_now = c.sock->close_asked && !more;
      code = c.sock->close_code;
      elsewhere = c.sock->read_elsewhere;
    }
    if (failed) return close_conn(c);
    if (close_now) return end_socket(c, code);
    // Read elsewhere, the descriptor stays in the set for sending and for errors only.
    const std::uint32_t in = elsewhere ? 0u : std::uint32_t(EPOLLIN);
    set_interest(c, more ? in | std::uint32_t(EPOLLOUT) : in);
  }

  void take_body(Conn& c, std::string_view bytes) {
    std::size_t take = std::size_t(std::min<std::uint64_t>(c.body_left, bytes.size()));
    if (take > 0) {
      if (!c.raw.body_file->append(bytes.substr(0, take))) return refuse(c, text_answer(500));
      c.body_left -= take;
    }
    c.in.append(bytes.substr(take));  // a pipelined next request
    if (c.body_left > 0) return;
    c.body_at = Clock::now();
    RawRequest raw = std::move(c.raw);
    c.raw = {};
    dispatch(c, [raw = std::move(raw)]() mutable {
      auto hook = asset_hooks().ipc;
      if (!hook) return text_answer(404);
      return raw_answer(hook(std::move(raw)));
    });
  }

  template <class Job>
  void dispatch(Conn& c, Job job) {
    c.state = Conn::State::Busy;
    set_interest(c, 0);
    // The worker sends the answer itself (the event thread only finishes what the socket did not
    // take at once): no second hand-over on the way to the client.
    workers->spawn([this, id = c.id, fd = c.fd, keep = c.keep_alive, job = std::move(job)]() mutable {
      Answer a = job();
      std::string head = answer_head(a, keep);
      ssize_t sent = send_some(fd, head, a.head_only ? std::string() : a.body, 0);
      post(Done{id, std::move(a), std::move(head), sent});
    });
  }

  void refuse(Conn& c, Answer a) {
    c.keep_alive = false;
    c.raw = {};
    c.in.clear();
    start_write(c, std::move(a));
  }

  void take_answers() {
    std::uint64_t v;
    while (::read(wake_fd, &v, sizeof v) > 0) {
    }
    std::vector<Done> ready;
    std::vector<std::uint64_t> wakes;
    {
      std::lock_guard l(done_m);
      ready.swap(done);
      wakes.swap(sock_wakes);
    }
    for (auto id : wakes) {
      auto it = conns.find(id);
      if (it != conns.end() && it->second->sock) flush_socket(*it->second);
    }
    for (auto& d : ready) {
      auto it = conns.find(d.id);
      if (it == conns.end()) continue;
      Conn& c = *it->second;
      if (c.gone || d.sent < 0) {
        close_conn(c);
        continue;
      }
      start_write(c, std::move(d.answer), std::move(d.head), std::size_t(d.sent));
    }
  }

  void start_write(Conn& c, Answer a) {
    std::string head = answer_head(a, c.keep_alive);
    start_write(c, std::move(a), std::move(head), 0);
  }

  void start_write(Conn& c, Answer a, std::string head, std::size_t sent) {
    if (debug_logging() && c.head_at != Clock::time_point()) {
      auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
      auto now = Clock::now();
      std::fprintf(stderr, "[debug] asset server: %d after %.1f ms (body %.1f ms)\n", a.status, ms(now - c.head_at),
                   c.body_at > c.head_at ? ms(c.body_at - c.head_at) : 0.0);
      c.body_at = c.head_at = Clock::time_point();
    }
    c.out_head = std::move(head);
    c.out_body = a.head_only ? std::string() : std::move(a.body);
    c.out_done = sent;
    c.close_after = !c.keep_alive;
    c.state = Conn::State::Write;
    c.deadline = Clock::now() + kStallDeadline;
    write_some(c);
  }

  void write_some(Conn& c) {
    const std::size_t total = c.out_head.size() + c.out_body.size();
    ssize_t done = send_some(c.fd, c.out_head, c.out_body, c.out_done);
    if (done < 0) {
      close_conn(c);
      return;
    }
    if (std::size_t(done) > c.out_done) c.deadline = Clock::now() + kStallDeadline;
    c.out_done = std::size_t(done);
    if (c.out_done < total) {
      set_interest(c, EPOLLOUT);
      return;
    }
    c.out_head.clear();
    c.out_body = std::string();
    if (c.close_after) {
      // Let the client read the answer before the connection goes: no reset for unread bytes.
      ::shutdown(c.fd, SHUT_WR);
      c.state = Conn::State::Drain;
      c.deadline = Clock::now() + kDrainDeadline;
      set_interest(c, EPOLLIN);
      return;
    }
    c.state = Conn::State::Head;
    c.deadline = Clock::now() + kIdleDeadline;
    set_interest(c, EPOLLIN);
    read_head(c);  // a request that was already sent behind this one
  }

  // --- worker threads ---

  void post(Done d) {
    {
      std::lock_guard l(done_m);
      done.push_back(std::move(d));
    }
    std::uint64_t one = 1;
    (void)!::write(wake_fd, &one, sizeof one);
  }

  static Answer raw_answer(RawResponse r) {
    Answer a;
    a.status = r.status;
    a.content_type = std::move(r.content_type);
    a.body = std::move(r.body);
    return a;
  }

  // "no-cache" makes the window ask again at every load; a file it still holds is confirmed with
  // a 304 instead of being decoded and sent again, which keeps its cached compiled scripts. Pages
  // carry a fresh nonce each time and are always sent whole.
  Answer serve_asset(const std::string& path, std::string_view if_none_match) {
    if (!if_none_match.empty()) {
      std::string exact = table_path(path);
      std::string tag = exact.ends_with(".html") ? std::string() : assets->tag(exact);
      if (tag_matches(if_none_match, tag)) {
        Answer a;
        a.status = 304;
        a.etag = std::move(tag);
        return a;
      }
    }
    DebugLog log;
    if (debug_logging()) log = [](const std::string& line) { std::fprintf(stderr, "[debug] %s\n", line.c_str()); };
    auto asset = resolve_asset(*assets, path, log);
    if (!asset) return text_answer(404);
    Answer a;
    if (asset->html) {
      if (auto gate = asset_hooks().html_gate) gate();
      auto page = apply_csp(std::move(asset->bytes), policy, assets->csp_hashes(asset->path), random_nonce);
      asset->bytes = std::move(page.body);
      a.policy = std::move(page.policy);
    } else {
      a.etag = assets->tag(asset->path);
    }
    a.content_type = std::move(asset->content_type);
    a.body = std::move(asset->bytes);
    return a;
  }
};

Result<std::shared_ptr<AssetServer>> AssetServer::bind(std::uint16_t port) {
  std::shared_ptr<AssetServer> s(new AssetServer());
  s->impl_ = std::make_unique<Impl>();
  s->port_ = port;
  Impl& d = *s->impl_;
  d.port = port;
  d.host_a = "localhost:" + std::to_string(port);
  d.host_b = "127.0.0.1:" + std::to_string(port);
  auto fail = [port] { return err("failed to bind the asset server to 127.0.0.1:" + std::to_string(port)); };
  d.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (d.listen_fd < 0) return fail();
  // SO_REUSEADDR only: another socket must never be allowed to share this port.
  int yes = 1;
  ::setsockopt(d.listen_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(d.listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail();
  // A wide queue: a page load opens a burst of connections.
  if (::listen(d.listen_fd, SOMAXCONN) != 0) return fail();
  return s;
}

AssetServer::~AssetServer() { stop(); }

Status AssetServer::start(std::shared_ptr<const shell::AssetProvider> assets, std::string policy) {
  Impl& d = *impl_;
  std::lock_guard l(d.m);
  if (d.started || d.stopped) return err("the asset server was already started");
  if (!assets) return err("the asset server has no assets");
  d.assets = std::move(assets);
  d.policy = std::move(policy);
  d.max_conns = connection_limit();
  d.epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  d.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  d.spare_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (d.epoll_fd < 0 || d.wake_fd < 0) return err("the asset server could not start: " + std::string(strerror(errno)));
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kListenKey;
  ::epoll_ctl(d.epoll_fd, EPOLL_CTL_ADD, d.listen_fd, &ev);
  ev.data.u64 = kWakeKey;
  ::epoll_ctl(d.epoll_fd, EPOLL_CTL_ADD, d.wake_fd, &ev);
  d.workers = std::make_unique<TaskPool>();
  d.started = true;
  d.thread = std::thread([&d] { d.loop(); });
  return {};
}

void AssetServer::stop() {
  if (!impl_) return;
  Impl& d = *impl_;
  std::lock_guard l(d.m);
  if (d.stopped) return;
  d.stopped = true;
  if (d.thread.joinable()) {
    d.stopping = true;
    std::uint64_t one = 1;
    (void)!::write(d.wake_fd, &one, sizeof one);
    d.thread.join();
  }
  // Waits for the requests in progress (a held first page, a raw-body command), then closes
  // their connections. A streamed body stops at once.
  {
    std::lock_guard s(d.streams_m);
    for (auto& body : d.streams) body->cancel();
  }
  d.workers.reset();
  for (auto& [id, c] : d.conns) ::close(c->fd);
  d.conns.clear();
  if (d.listen_fd >= 0) ::close(d.listen_fd);
  d.listen_fd = -1;
}

namespace {

class AssetServerService : public shell::Service {
 public:
  explicit AssetServerService(std::shared_ptr<AssetServer> s) : server_(std::move(s)) {}
  std::string name() const override { return "asset-server"; }
  Status init(shell::App& app) override {
    const auto& ctx = app.context();
    return server_->start(ctx.assets, ctx.config.csp);
  }
  bool handle(shell::App&, const std::string&, shell::Invoke&, shell::Responder) override { return false; }
  void shutdown() override { server_->stop(); }

 private:
  std::shared_ptr<AssetServer> server_;
};

}  // namespace

shell::ServicePtr make_asset_server_service(std::shared_ptr<AssetServer> server) {
  return std::make_unique<AssetServerService>(std::move(server));
}

}  // namespace corvanta::lib
