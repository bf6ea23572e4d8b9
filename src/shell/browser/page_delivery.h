#pragma once
// Replies and events on their way into the page. Items produced on the main thread while it works
// through what the browser sent are held and leave together, in order, as one evaluation per
// document once the loop is idle again: a burst of commands costs one evaluation, not one each.
// Items from any other thread leave at once, after whatever is held, so the order stays the order
// in which they were produced.
// Once the document's command socket is live, its items go over that socket instead: a text
// message {"s": frame number, "i": [items]} that the bridge hands to the same receiver, without a
// round through DevTools. A socket that closes drops what is still arriving, so frames are kept a
// while: when the page reports the last frame it got, the rest is sent again by evaluation.
// A byte answer goes over the socket as a binary message of its own (4-byte big-endian length, a
// JSON head {"s": frame number, "i": reply id}, the bytes), without Base64 on either side.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/browser/cdp_pipe.h"
#include "shell/ipc.h"

namespace corvanta::shell::browser {

class PageDelivery : public std::enable_shared_from_this<PageDelivery> {
 public:
  PageDelivery(std::weak_ptr<CdpPipe> pipe, std::string reply_fn) : pipe_(std::move(pipe)), fn_(std::move(reply_fn)) {}

  // `item` is a bridge::reply_item or bridge::event_item. Thread-safe.
  void post(const std::string& session, int context, const std::string& item);
  // A reply, written straight into what is held when on the main thread. Thread-safe.
  void post_reply(const std::string& session, int context, std::int64_t id, int kind, const Json& value);
  // A byte answer: a binary frame once the socket is live, otherwise a Base64 reply. Thread-safe.
  void post_bytes(const std::string& session, int context, std::int64_t id, std::string bytes);
  // Main thread: sends everything held now.
  void flush();
  // The held items' own turn of the loop.
  void flush_from_idle();
  // Main thread. The document (`session`, `context`) takes its items over its socket from now on.
  // Evaluations already sent reach the page first: items wait until the browser has answered an
  // evaluation sent after them, so nothing overtakes what went before.
  using SocketSend = std::function<bool(std::string_view text)>;
  using SocketBacklog = std::function<std::size_t()>;
  // Without `send_binary`, byte answers travel as Base64 items in text frames.
  void use_socket(const std::string& session, int context, SocketSend send, SocketBacklog backlog = {},
                  SocketSend send_binary = {});
  // True while more than kCongestedBytes sent over the socket wait for the page to take them: an
  // event stream that only needs its newest item (camera and screen frames) skips items then, so
  // a page that reads slower than frames come never sees replies wait behind a heap of frames.
  static constexpr std::size_t kCongestedBytes = 4u << 20;
  bool congested();
  // The socket is gone: its items go by evaluation again (nothing waiting is lost). With
  // `await_page`, new items are held for a few seconds for the page's report of the last frame
  // it got (socket_lost), so what it missed arrives before them.
  void drop_socket(bool await_page);
  // The page's report: frames after `after` are sent again, then what was held.
  void socket_lost(const std::string& session, int context, std::uint64_t after);

 private:
  // Items travel as one text, joined by commas, as the page's array takes them.
  // Held items of one document, in order (a burst is almost always one document's).
  struct Held {
    std::string session;
    int context;
    std::string items;
  };
  // The held items of this document, ready for one more to be appended.
  std::string& hold_locked(const std::string& session, int context);
  void flush_locked();
  void send_locked(const std::string& session, int context, const std::string& items);

  // A frame as sent; its items are the text between `items_at` and the frame's closing "]}". A
  // binary frame answers `id` with the bytes from `items_at` on.
  struct Frame {
    std::uint64_t number;
    std::string text;
    std::size_t items_at;
    std::int64_t sent_us;
    bool binary = false;
    std::int64_t id = 0;
    bool lost = false;  // a large byte answer, not kept: a resend answers `id` with an error
  };
  struct SocketRoute {
    std::uint64_t generation = 0;
    std::string session;
    int context = 0;
    SocketSend send;
    SocketSend send_binary;
    SocketBacklog backlog;
    bool live = false;     // the browser has confirmed the earlier evaluations
    bool closing = false;  // the socket went; waiting for the page's report
    std::string waiting;
    std::uint64_t frames = 0;
    std::deque<Frame> kept;
    std::size_t kept_bytes = 0;
  };
  // Keeps `frame` for a resend and sends it over the live route.
  void keep_and_send_locked(Frame frame);
  void go_live(std::uint64_t generation);
  void give_up_waiting(std::uint64_t generation);
  void await_page_locked();
  void end_route_locked(std::uint64_t resend_after);
  void evaluate_locked(const std::string& session, int context, std::string_view items);

  std::weak_ptr<CdpPipe> pipe_;
  std::string fn_;
  std::unique_ptr<SocketRoute> route_;
  std::uint64_t generations_ = 0;
  std::mutex m_;
  std::vector<Held> held_;
  unsigned flush_idle_ = 0;  // the idle source that sends what is held, while one is scheduled
};

}  // namespace corvanta::shell::browser
