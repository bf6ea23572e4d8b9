/*
 * Holds events back until a document's bridge is ready, then passes them straight to its sender.
 * page_reset() drops the sender and the listeners but keeps the queue, so events emitted between
 * two documents reach the next one through page_ready(). One mutex guards all of this and stays
 * held while the sender runs, so a sender must not call back into the hub.
 */
#include "shell/bridge/event_hub.h"

#include <algorithm>

namespace corvanta::shell::bridge {

void EventHub::emit(const std::string& event, const Json& payload, bool latest) {
  std::lock_guard l(m_);
  if (ready_) {
    auto it = listeners_.find(event);
    if (it == listeners_.end() || it->second.empty() || !send_) return;
    if (latest && busy_ && busy_()) return;
    send_(event, payload);
    return;
  }
  queue_locked(event, payload, latest);
}

void EventHub::emit_kept(const std::string& event, const Json& payload) {
  std::lock_guard l(m_);
  if (!ready_) return queue_locked(event, payload, false);
  if (send_) send_(event, payload);
}

void EventHub::queue_locked(const std::string& event, const Json& payload, bool latest) {
  if (latest) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.event == event; });
    if (it != queue_.end()) {
      // Erased rather than overwritten, so the newest payload takes its place behind the events
      // emitted since.
      queue_.erase(it);
    }
  }
  // Over the limit the oldest events are lost: with max_pending_ at 256, the 257th push drops the
  // front one.
  queue_.push_back({event, payload});
  while (queue_.size() > max_pending_) queue_.pop_front();
}

void EventHub::listen(const std::string& event, std::int64_t handler) {
  std::lock_guard l(m_);
  listeners_[event].insert(handler);
}

void EventHub::unlisten(const std::string& event, std::int64_t handler) {
  std::lock_guard l(m_);
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(handler);
  if (it->second.empty()) listeners_.erase(it);
}

void EventHub::page_reset() {
  std::lock_guard l(m_);
  ready_ = false;
  send_ = nullptr;
  busy_ = nullptr;
  listeners_.clear();
}

void EventHub::page_ready(Sender send, Busy busy) {
  std::lock_guard l(m_);
  send_ = std::move(send);
  busy_ = std::move(busy);
  ready_ = true;
  while (!queue_.empty()) {
    auto p = std::move(queue_.front());
    queue_.pop_front();
    if (send_) send_(p.event, p.payload);
  }
}

bool EventHub::ready() const {
  std::lock_guard l(m_);
  return ready_;
}

size_t EventHub::pending() const {
  std::lock_guard l(m_);
  return queue_.size();
}

}  // namespace corvanta::shell::bridge
