#pragma once
// Events for the page: which events the current document listens to, and the events emitted while
// no document is ready to take them. Thread-safe: capture threads emit from their own threads.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "shell/ipc.h"

namespace corvanta::shell::bridge {

class EventHub {
 public:
  using Sender = std::function<void(const std::string& event, const Json& payload)>;
  // True while the way into the page is backed up.
  using Busy = std::function<bool()>;

  explicit EventHub(size_t max_pending = 256) : max_pending_(max_pending) {}

  // Delivers to the page now when it is ready and listens to `event`; queues while the page is not
  // ready. `latest` keeps at most one queued payload of this event (the newest), and skips the
  // payload while the way into the page is backed up (the next one supersedes it anyway).
  void emit(const std::string& event, const Json& payload, bool latest = false);
  // Like emit, but a ready page gets it even before it listens to `event`: its bridge keeps it
  // for the first listener. For what must not be lost while the interface is still starting (a
  // link handed over by a second launch).
  void emit_kept(const std::string& event, const Json& payload);

  void listen(const std::string& event, std::int64_t handler);
  void unlisten(const std::string& event, std::int64_t handler);

  // A new document is starting: its listeners are not known yet and it cannot take events.
  void page_reset();
  // The document's bridge is running: `send` reaches it; queued events are flushed to it (the
  // bridge keeps those nobody listens to yet until the first listener of their name).
  void page_ready(Sender send, Busy busy = {});

  bool ready() const;
  size_t pending() const;

 private:
  struct Pending {
    std::string event;
    Json payload;
  };
  void queue_locked(const std::string& event, const Json& payload, bool latest);
  mutable std::mutex m_;
  size_t max_pending_;
  Sender send_;
  Busy busy_;
  bool ready_ = false;
  std::map<std::string, std::set<std::int64_t>> listeners_;
  std::deque<Pending> queue_;
};

}  // namespace corvanta::shell::bridge
