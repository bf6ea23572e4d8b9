/*
 * Exchanges NUL-framed JSON commands, answers and events over two pipe fds. A command takes a
 * fresh id; call parks a Waiter under it and send a callback, while send_raw records nothing, so
 * its answer is dropped. The reader thread, or the GLib loop too when loop_reads is set, reads
 * under read_m_ and passes messages to handle, which wakes a waiter directly but puts callbacks
 * and events through queue. pending_m_ guards both id maps. Nothing is read until start has run.
 */
#include "shell/browser/cdp_pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <glib-unix.h>
#include <thread>

#include "shell/browser/cdp_frame.h"

namespace corvanta::shell::browser {

struct CdpPipe::Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  CdpAnswer answer{Json()};
};

namespace {
CdpAnswer answer_of(const Json& msg) {
  // An error wins over a result; with neither, the answer is an empty object and counts as
  // success.
  if (auto e = msg.find("error"); e != msg.end()) {
    std::string text = e->is_object() ? e->value("message", std::string("protocol error")) : e->dump();
    return err(text);
  }
  auto r = msg.find("result");
  return r == msg.end() ? Json::object() : *r;
}
}  // namespace

// Work for the loop, in arrival order, whichever thread read it.
struct CdpPipe::Fifo {
  std::mutex m;
  std::deque<std::function<void()>> work;
  bool drain_posted = false;
  std::function<void()> drained;

  void drain() {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard l(m);
        if (work.empty()) {
          // Cleared under the same lock that found the queue empty: a push after this sees false
          // and posts a new drain, so no work is left stranded.
          drain_posted = false;
          break;
        }
        next = std::move(work.front());
        work.pop_front();
      }
      if (next) next();
    }
    if (drained) drained();
  }
};

CdpPipe::CdpPipe(int write_fd, int read_fd, Handlers handlers)
    : wfd_(write_fd), rfd_(read_fd), h_(std::move(handlers)), fifo_(std::make_shared<Fifo>()) {
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
  fifo_->drained = h_.drained;
  // read_available reads until EAGAIN; on a blocking fd it would hang there with read_m_ held.
  if (int fl = fcntl(rfd_, F_GETFL); fl >= 0) fcntl(rfd_, F_SETFL, fl | O_NONBLOCK);
}

namespace {
// Set while the loop itself reads: it drains once the read is done, outside the read lock, so a
// handler that makes a blocking call cannot wait on its own thread.
thread_local bool loop_is_reading = false;
}  // namespace

void CdpPipe::queue(std::function<void()> work) {
  if (!h_.deliver) return;
  if (!h_.loop_reads) {
    h_.deliver(std::move(work));
    return;
  }
  bool post = false;
  {
    std::lock_guard l(fifo_->m);
    fifo_->work.push_back(std::move(work));
    // No post while this thread is reading, since on_readable drains right after, nor while a
    // posted drain is still due.
    if (!fifo_->drain_posted && !loop_is_reading) post = fifo_->drain_posted = true;
  }
  // The task holds the Fifo, not the pipe, so it can still run after the pipe is destroyed.
  if (post) h_.deliver([f = fifo_] { f->drain(); });
}

int CdpPipe::read_available() {
  // Held through decoding and queueing, not just the read: both threads share dec_, and a message
  // cut between two reads must be joined in stream order.
  std::lock_guard l(read_m_);
  char buf[1 << 16];
  int got = 0;
  for (;;) {
    ssize_t r = ::read(rfd_, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return got;
    if (r <= 0) return -1;
    got = 1;
    for (auto& m : dec_.feed(std::string_view(buf, static_cast<size_t>(r)))) handle(m);
  }
}

int CdpPipe::on_readable(int, unsigned, void* self_ptr) {
  auto* self = static_cast<CdpPipe*>(self_ptr);
  loop_is_reading = true;
  int r = self->read_available();
  loop_is_reading = false;
  // What this thread read (and anything the reader thread queued before it) runs now, in order.
  self->fifo_->drain();
  // GLib drops the source on G_SOURCE_REMOVE, so the id is zeroed to keep the destructor from
  // removing it a second time.
  if (r < 0) {
    self->source_ = 0;  // the reader thread sees the end too and reports it
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

CdpPipe::~CdpPipe() {
  open_ = false;
  if (stop_pipe_[1] >= 0) {
    char c = 1;
    (void)!write(stop_pipe_[1], &c, 1);
  }
  if (unsigned id = source_.exchange(0)) g_source_remove(id);
  // The fds are closed only after the join, because the reader may still be polling or reading
  // them. Callbacks left over then get their error through queue.
  if (reader_.joinable()) reader_.join();
  for (int fd : {wfd_, rfd_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
  fail_all("the browser connection is closed");
}

void CdpPipe::start() {
  if (h_.loop_reads)
    source_ = g_unix_fd_add_full(G_PRIORITY_DEFAULT, rfd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                 reinterpret_cast<GUnixFDSourceFunc>(&CdpPipe::on_readable), this, nullptr);
  reader_ = std::thread([this] { reader(); });
}

bool CdpPipe::write_message(const Json& message) {
  std::string frame;
  if (!encode_frame(message.dump(-1, ' ', false, Json::error_handler_t::replace), frame)) return false;
  return write_frame(frame);
}

bool CdpPipe::write_frame(const std::string& frame) {
  // The lock spans the whole loop: a write may take only part of the frame, and another thread's
  // bytes must not land in between.
  std::lock_guard l(write_m_);
  size_t off = 0;
  while (off < frame.size()) {
    ssize_t n = ::write(wfd_, frame.data() + off, frame.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

void CdpPipe::send_raw(const std::string& method, const std::string& params_json, const std::string& session) {
  if (!open_) return;
  auto quoted = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
  std::string text;
  text.reserve(params_json.size() + method.size() + session.size() + 64);
  text += "{\"id\":" + std::to_string(next_id()) + ",\"method\":" + quoted(method) + ",\"params\":";
  text += params_json;
  if (!session.empty()) text += ",\"sessionId\":" + quoted(session);
  text += '}';
  std::string frame;
  if (encode_frame(text, frame)) (void)write_frame(frame);
}

void CdpPipe::send(const std::string& method, Json params, const std::string& session, CdpCallback done) {
  auto id = next_id();
  Json msg{{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) msg["sessionId"] = session;
  // Registered before the write, as the answer can come in on another thread before write_message
  // returns. It also precedes the open_ check: reader clears open_ before fail_all, so a callback
  // is either swept up there or taken back below.
  if (done) {
    std::lock_guard l(pending_m_);
    callbacks_[id] = std::move(done);
  }
  if (!open_ || !write_message(msg)) {
    CdpCallback cb;
    {
      std::lock_guard l(pending_m_);
      if (auto it = callbacks_.find(id); it != callbacks_.end()) {
        cb = std::move(it->second);
        callbacks_.erase(it);
      }
    }
    if (cb) queue([cb] { cb(err("the browser connection is closed")); });
  }
}

CdpAnswer CdpPipe::call(const std::string& method, Json params, const std::string& session, int timeout_ms) {
  auto id = next_id();
  auto w = std::make_shared<Waiter>();
  {
    std::lock_guard l(pending_m_);
    waiters_[id] = w;
  }
  Json msg{{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) msg["sessionId"] = session;
  if (!open_ || !write_message(msg)) {
    std::lock_guard l(pending_m_);
    waiters_.erase(id);
    return err("the browser connection is closed");
  }
  std::unique_lock l(w->m);
  // On a timeout the id is forgotten, so wanted_answer drops a late answer. handle may have taken
  // the waiter just before; its shared_ptr keeps the Waiter alive for that thread.
  if (!w->cv.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return w->done; })) {
    std::lock_guard pl(pending_m_);
    waiters_.erase(id);
    return err("the browser did not answer " + method);
  }
  return w->answer;
}

void CdpPipe::reader() {
  for (;;) {
    pollfd fds[2] = {{rfd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    int n = poll(fds, stop_pipe_[0] >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) return;  // shutting down; the owner reports nothing more
    if (!fds[0].revents) continue;
    // The loop reads for itself when it is free; this thread steps in only when it is not.
    if (source_) std::this_thread::sleep_for(std::chrono::microseconds(300));
    // 0 is normal here: the loop may have emptied the pipe during the pause. Only end of stream or
    // an error ends the thread.
    if (read_available() < 0) break;
  }
  open_ = false;
  fail_all("the browser connection is closed");
  if (h_.closed) queue(h_.closed);
}

// The browser writes an answer's id first. Answers nobody waits for (evaluations that deliver
// replies into the page) are dropped here without parsing them.
bool CdpPipe::wanted_answer(std::string_view text) {
  static constexpr std::string_view head = "{\"id\":";
  if (text.substr(0, head.size()) != head) return true;
  std::int64_t id = 0;
  size_t i = head.size();
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return true;
  // For {"id":12,"result":{}} this gives 12 and stops at the comma. The 2^53 bound keeps id from
  // overflowing: a longer number stops on a digit instead, and the message goes to the full parse.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && id < (std::int64_t(1) << 53); ++i)
    id = id * 10 + (text[i] - '0');
  if (i >= text.size() || text[i] != ',') return true;
  std::lock_guard l(pending_m_);
  return waiters_.count(id) || callbacks_.count(id);
}

void CdpPipe::handle(const std::string& text) {
  if (!wanted_answer(text)) return;
  Json msg = Json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return;
  auto idit = msg.find("id");
  if (idit != msg.end() && idit->is_number_integer()) {
    auto id = idit->get<std::int64_t>();
    std::shared_ptr<Waiter> w;
    CdpCallback cb;
    {
      std::lock_guard l(pending_m_);
      if (auto it = waiters_.find(id); it != waiters_.end()) {
        w = it->second;
        waiters_.erase(it);
      } else if (auto ct = callbacks_.find(id); ct != callbacks_.end()) {
        cb = std::move(ct->second);
        callbacks_.erase(ct);
      }
    }
    if (w) {
      std::lock_guard l(w->m);
      w->answer = answer_of(msg);
      w->done = true;
      w->cv.notify_all();
    } else if (cb) {
      queue([cb = std::move(cb), a = answer_of(msg)]() mutable { cb(std::move(a)); });
    }
    return;
  }
  if (msg.contains("method") && h_.event) {
    auto shared = std::make_shared<Json>(std::move(msg));
    // Copies of a std::function copy what it captures; the shared pointer spares copying the JSON
    // tree.
    queue([ev = h_.event, shared] { ev(*shared); });
  }
}

void CdpPipe::fail_all(const std::string& why) {
  std::map<std::int64_t, CdpCallback> cbs;
  std::map<std::int64_t, std::shared_ptr<Waiter>> ws;
  {
    // Entries are moved out under pending_m_ and answered after its release. call takes pending_m_
    // while holding w->m when it times out, so locking w->m inside pending_m_ here could deadlock.
    std::lock_guard l(pending_m_);
    cbs.swap(callbacks_);
    ws.swap(waiters_);
  }
  for (auto& [id, w] : ws) {
    std::lock_guard l(w->m);
    w->answer = err(why);
    w->done = true;
    w->cv.notify_all();
  }
  for (auto& [id, cb] : cbs) queue([cb = std::move(cb), why] { cb(err(why)); });
}

}  // namespace corvanta::shell::browser
