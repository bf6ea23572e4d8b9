#include "shell/browser/page_delivery.h"

#include <glib.h>

#include <utility>

#include "common/base64.h"
#include "shell/bridge/bridge_message.h"

namespace corvanta::shell::browser {

namespace {
gboolean run_flush(gpointer data) {
  (*static_cast<std::shared_ptr<PageDelivery>*>(data))->flush_from_idle();
  return G_SOURCE_REMOVE;
}
void drop_ref(gpointer data) { delete static_cast<std::shared_ptr<PageDelivery>*>(data); }

// Items travel as one comma-joined text: `more` goes after what `list` holds.
void join_items(std::string& list, std::string_view more) {
  if (more.empty()) return;
  if (!list.empty()) list += ',';
  list += more;
}
}  // namespace

std::string& PageDelivery::hold_locked(const std::string& session, int context) {
  if (held_.empty() || held_.back().context != context || held_.back().session != session)
    held_.push_back(Held{session, context, {}});
  std::string& items = held_.back().items;
  if (!items.empty()) items += ',';
  if (!flush_idle_) {
    // An idle source also runs inside the nested loop of a modal dialog, so nothing waits for it.
    flush_idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, &run_flush, new std::shared_ptr<PageDelivery>(shared_from_this()),
                                  &drop_ref);
  }
  return items;
}

void PageDelivery::post(const std::string& session, int context, const std::string& item) {
  std::lock_guard l(m_);
  if (g_main_context_is_owner(g_main_context_default())) {
    hold_locked(session, context) += item;
    return;
  }
  flush_locked();
  send_locked(session, context, item);
}

void PageDelivery::post_reply(const std::string& session, int context, std::int64_t id, int kind, const Json& value) {
  std::lock_guard l(m_);
  if (g_main_context_is_owner(g_main_context_default())) {
    bridge::append_reply_item(hold_locked(session, context), id, kind, value);
    return;
  }
  flush_locked();
  send_locked(session, context, bridge::reply_item(id, kind, value));
}

void PageDelivery::post_bytes(const std::string& session, int context, std::int64_t id, std::string bytes) {
  std::lock_guard l(m_);
  if (route_ && route_->live && route_->send_binary && route_->context == context && route_->session == session) {
    flush_locked();  // what was held goes first
    std::string head = "{\"s\":" + std::to_string(route_->frames + 1) + ",\"i\":" + std::to_string(id) + "}";
    std::string frame;
    frame.reserve(4 + head.size() + bytes.size());
    const auto n = static_cast<std::uint32_t>(head.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xff));
    frame += head;
    const std::size_t at = frame.size();
    frame += bytes;
    bytes.clear();
    bytes.shrink_to_fit();
    ++route_->frames;
    keep_and_send_locked(Frame{route_->frames, std::move(frame), at, 0, true, id});
    return;
  }
  const std::string item = bridge::reply_item(id, 2, Json(base64_encode(bytes)));
  if (g_main_context_is_owner(g_main_context_default())) {
    hold_locked(session, context) += item;
    return;
  }
  flush_locked();
  send_locked(session, context, item);
}

void PageDelivery::flush_from_idle() {
  {
    std::lock_guard l(m_);
    flush_idle_ = 0;  // its own turn: the source ends as it returns
  }
  flush();
}

void PageDelivery::flush() {
  guint idle = 0;
  {
    std::lock_guard l(m_);
    idle = std::exchange(flush_idle_, 0);
    flush_locked();
  }
  // Sent ahead of the idle turn, which would find nothing left: one loop turn less.
  if (idle) g_source_remove(idle);
}

void PageDelivery::flush_locked() {
  if (held_.empty()) return;
  std::vector<Held> now;
  now.swap(held_);
  for (auto& h : now) send_locked(h.session, h.context, h.items);
}

void PageDelivery::use_socket(const std::string& session, int context, SocketSend send, SocketBacklog backlog,
                              SocketSend send_binary) {
  auto pipe = pipe_.lock();
  if (!pipe) return;
  std::uint64_t generation;
  {
    std::lock_guard l(m_);
    flush_locked();
    route_ = std::make_unique<SocketRoute>();
    route_->generation = generation = ++generations_;
    route_->session = session;
    route_->context = context;
    route_->send = std::move(send);
    route_->send_binary = std::move(send_binary);
    route_->backlog = std::move(backlog);
  }
  // The page runs evaluations in order: the answer to this one means every earlier one has run.
  std::weak_ptr<PageDelivery> weak = weak_from_this();
  pipe->send("Runtime.evaluate", Json{{"expression", "0"}, {"contextId", context}}, session,
             [weak, generation](const CdpAnswer& answer) {
               auto self = weak.lock();
               if (!self) return;
               if (answer) return self->go_live(generation);
               self->drop_socket(false);
             });
}

bool PageDelivery::congested() {
  SocketBacklog backlog;
  {
    std::lock_guard l(m_);
    if (!route_ || !route_->live || !route_->backlog) return false;
    backlog = route_->backlog;
  }
  return backlog() > kCongestedBytes;
}

void PageDelivery::go_live(std::uint64_t generation) {
  std::lock_guard l(m_);
  if (!route_ || route_->generation != generation || route_->closing) return;
  route_->live = true;
  std::string waiting = std::exchange(route_->waiting, {});
  if (!waiting.empty()) send_locked(route_->session, route_->context, waiting);
}

namespace {
// Frames are kept this long (or up to this size) for a page whose socket may close under them.
constexpr std::int64_t kKeepFramesUs = 30'000'000;
constexpr std::size_t kKeepFramesBytes = 64u << 20;
constexpr guint kAwaitPageMs = 5000;
// Byte answers up to this size are kept whole for a resend.
constexpr std::size_t kKeepBytesFrame = 64u << 10;
constexpr const char* kLostAnswer = "the answer was lost with the command socket";

struct Await {
  std::weak_ptr<PageDelivery> delivery;
  std::uint64_t generation;
};
}  // namespace

void PageDelivery::drop_socket(bool await_page) {
  std::lock_guard l(m_);
  if (!route_) return;
  if (!await_page) return end_route_locked(UINT64_MAX);
  await_page_locked();
}

void PageDelivery::await_page_locked() {
  if (route_->closing) return;
  route_->closing = true;
  route_->live = false;
  auto* wait = new Await{weak_from_this(), route_->generation};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kAwaitPageMs,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Await*>(data);
        if (auto self = w->delivery.lock()) self->give_up_waiting(w->generation);
        return G_SOURCE_REMOVE;
      },
      wait, [](gpointer data) { delete static_cast<Await*>(data); });
}

void PageDelivery::give_up_waiting(std::uint64_t generation) {
  std::lock_guard l(m_);
  // No report came: the page got everything, or it is gone.
  if (route_ && route_->generation == generation) end_route_locked(UINT64_MAX);
}

void PageDelivery::socket_lost(const std::string& session, int context, std::uint64_t after) {
  std::lock_guard l(m_);
  if (!route_ || route_->session != session || route_->context != context) return;
  end_route_locked(after);
}

// Sends again by evaluation the kept frames after `resend_after`, then what waited; the
// document's items go by evaluation from now on.
void PageDelivery::end_route_locked(std::uint64_t resend_after) {
  auto route = std::move(route_);
  std::string items;
  for (auto& f : route->kept) {
    if (f.number <= resend_after) continue;
    if (f.lost) {
      join_items(items, bridge::reply_item(f.id, 0, Json(kLostAnswer)));
    } else if (f.binary) {
      join_items(items, bridge::reply_item(f.id, 2, Json(base64_encode(std::string_view(f.text).substr(f.items_at)))));
    } else {
      join_items(items, std::string_view(f.text).substr(f.items_at, f.text.size() - f.items_at - 2));
    }
  }
  join_items(items, route->waiting);
  if (!items.empty()) evaluate_locked(route->session, route->context, items);
}

void PageDelivery::send_locked(const std::string& session, int context, const std::string& items) {
  if (route_ && route_->context == context && route_->session == session) {
    if (!route_->live) {
      join_items(route_->waiting, items);
      return;
    }
    const std::uint64_t number = ++route_->frames;
    std::string text;
    text.reserve(items.size() + 32);
    text += "{\"s\":";
    text += std::to_string(number);
    text += ",\"i\":[";
    const std::size_t items_at = text.size();
    text += items;
    text += "]}";
    keep_and_send_locked(Frame{number, std::move(text), items_at, 0});
    return;
  }
  evaluate_locked(session, context, items);
}

void PageDelivery::keep_and_send_locked(Frame frame) {
  const std::int64_t now = g_get_monotonic_time();
  frame.sent_us = now;
  auto& kept = route_->kept;
  while (!kept.empty() && (kept.front().sent_us < now - kKeepFramesUs || route_->kept_bytes > kKeepFramesBytes)) {
    route_->kept_bytes -= kept.front().text.size();
    kept.pop_front();
  }
  bool sent;
  if (frame.binary && frame.text.size() > kKeepBytesFrame) {
    // A large byte answer (a body chunk) is not kept, so the host holds no copy of a body; one
    // the page missed is answered with an error instead.
    sent = route_->send_binary(frame.text);
    frame.text.clear();
    frame.text.shrink_to_fit();
    frame.items_at = 0;
    frame.lost = true;
  } else {
    sent = (frame.binary ? route_->send_binary : route_->send)(frame.text);
  }
  route_->kept_bytes += frame.text.size();
  kept.push_back(std::move(frame));
  // Gone under us: the page's report says what it missed (this frame is kept with the rest).
  if (!sent) await_page_locked();
}

void PageDelivery::evaluate_locked(const std::string& session, int context, std::string_view items) {
  auto pipe = pipe_.lock();
  if (!pipe) return;
  // Built as text: the expression is escaped once, with no intermediate JSON tree. Page code may
  // not use eval because of this call: allowUnsafeEvalBlockedByCSP stays false.
  std::string params = "{\"expression\":";
  bridge::append_script_json(params, Json(bridge::delivery_expression(fn_, items)));
  params += ",\"contextId\":" + std::to_string(context) + ",\"allowUnsafeEvalBlockedByCSP\":false}";
  pipe->send_raw("Runtime.evaluate", params, session);
}

}  // namespace corvanta::shell::browser
