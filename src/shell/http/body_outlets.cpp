/*
 * Maps one-time tokens to requests and turns a taken token into a pull-style body. Entries hold
 * the request weakly, so a waiting token does not keep it alive; the closures made by take() own
 * it from then on.
 */
#include "shell/http/body_outlets.h"

#include <future>

#include "shell/bridge/bridge_script.h"

namespace corvanta::shell::http {

std::string BodyOutlets::add(const std::shared_ptr<Fetch>& fetch, std::function<void()> sent) {
  std::string token = bridge::random_hex(32);
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard l(m_);
  // Stale entries are swept only here, so take() checks the age again.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.fetch.expired() || now - it->second.added > kUnclaimed ? entries_.erase(it) : std::next(it);
  entries_[token] = Entry{fetch, std::move(sent), now};
  return token;
}

std::optional<StreamedBody> BodyOutlets::take(const std::string& token) {
  Entry entry;
  {
    std::lock_guard l(m_);
    auto it = entries_.find(token);
    if (it == entries_.end()) return std::nullopt;
    entry = std::move(it->second);
    entries_.erase(it);
  }
  auto fetch = entry.fetch.lock();
  if (!fetch || std::chrono::steady_clock::now() - entry.added > kUnclaimed) return std::nullopt;
  StreamedBody body;
  if (auto length = fetch->content_length()) {
    // What is left of it: bytes already handed out (with the head) are not sent again.
    const std::uint64_t handed = fetch->body().handed_out();
    // With 1000 bytes declared and 300 handed out, 700 remain; the comparison prevents unsigned
    // wrap-around.
    body.length = *length >= handed ? *length - handed : 0;
  }
  body.next = [fetch, sent = std::move(entry.sent)]() {
    std::promise<BodyRead> got;
    auto later = got.get_future();
    // The reader may run at once or on the transfer's thread; waiting on the future keeps `got`
    // alive until it is set.
    fetch->body().read([&got](BodyRead r) { got.set_value(std::move(r)); });
    BodyRead r = later.get();
    BodyPiece piece;
    if (r.error) {
      piece.failed = true;
      return piece;
    }
    piece.bytes = std::move(r.bytes);
    piece.end = r.end || fetch->body().drained();
    if (piece.end && sent) sent();
    return piece;
  };
  body.cancel = [fetch] { fetch->cancel(); };
  return body;
}

BodyOutlets& body_outlets() {
  // Never destroyed, so threads still running at exit can use it.
  static BodyOutlets& outlets = *new BodyOutlets;
  return outlets;
}

}  // namespace corvanta::shell::http
