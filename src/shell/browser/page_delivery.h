#pragma once
// Replies and events on their way into the page. Items produced on the main thread while it works
// through what the browser sent are held and leave together, in order, as one evaluation per
// document once the loop is idle again: a burst of commands costs one evaluation, not one each.
// Items from any other thread leave at once, after whatever is held, so the order stays the order
// in which they were produced.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/browser/cdp_pipe.h"

namespace corvanta::shell::browser {

class PageDelivery : public std::enable_shared_from_this<PageDelivery> {
 public:
  PageDelivery(std::weak_ptr<CdpPipe> pipe, std::string reply_fn) : pipe_(std::move(pipe)), fn_(std::move(reply_fn)) {}

  // `item` is a bridge::reply_item or bridge::event_item. Thread-safe.
  void post(const std::string& session, int context, std::string item);
  // Sends everything held now.
  void flush();

 private:
  struct Held {
    std::string session;
    int context;
    std::string item;
  };
  void flush_locked();
  void send_locked(const std::string& session, int context, const std::vector<std::string>& items);

  std::weak_ptr<CdpPipe> pipe_;
  std::string fn_;
  std::mutex m_;
  std::vector<Held> held_;
  bool flush_scheduled_ = false;
};

}  // namespace corvanta::shell::browser
