#pragma once
// The browser behind the main window: starts it, finds and attaches to the app's page, installs
// the bridge in every document, tracks the page's execution contexts, turns binding calls from
// the app's own top frame into invocations, closes every other page the browser opens, and stops
// the browser on the way out.
#include <condition_variable>
#include <functional>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "common/result.h"
#include "shell/app.h"
#include "shell/bridge/bridge_message.h"
#include "shell/bridge/bridge_script.h"
#include "shell/bridge/event_hub.h"
#include "shell/browser/cdp_pipe.h"
#include "shell/browser/chromium_process.h"
#include "shell/browser/page_delivery.h"
#include "shell/ipc.h"
#include "shell/window/browser_window.h"

namespace corvanta::shell::browser {

struct HostConfig {
  LaunchOptions launch;
  std::string label = "main";
  std::string app_origin;  // "http://localhost:<port>"
  bridge::BridgeNames names;
  std::string document_script;
  WindowSpec spec;
  std::shared_ptr<class Latch> installed;  // opened once the bridge is in place (made when null)
};

struct HostHooks {
  std::function<void(std::function<void()>)> post;  // run on the main thread, in order
  std::function<void(Invoke, Responder)> invoke;    // main thread
  std::function<void()> page_reset;                 // a new document replaces the old one
  std::function<void(bridge::EventHub::Sender, bridge::EventHub::Busy)> page_ready;
  std::function<void(const std::string& url)> open_url;                 // links meant for the system browser
  std::function<void(int delay_ms, std::function<void()>)> post_after;  // main thread, later
  std::function<void()> closed;                                         // the window or the browser went away
};

// The host's end of the command socket: sends one message (false once the connection is gone)
// and ends the connection.
struct SocketPort {
  std::uint64_t connection = 0;  // numbers the connections of the run
  std::function<bool(bool binary, std::string_view payload)> send;
  std::function<void()> close;
  std::function<std::size_t()> backlog;  // bytes sent but not yet taken by the connection
};

// Opens once: true after the bridge is installed in the page (or the browser went away), so the
// first HTML page can be served with the bridge already in place.
class Latch {
 public:
  void open();
  bool wait(int timeout_ms);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

class BrowserHost {
 public:
  static Result<std::unique_ptr<BrowserHost>> start(HostConfig config, HostHooks hooks);
  ~BrowserHost();

  window::BrowserWindow* window() { return window_.get(); }
  std::shared_ptr<Latch> bridge_installed() const { return installed_; }
  pid_t pid() const { return child_.pid; }
  // Sends the replies and events held for the page now (after a run of main-thread work).
  void flush_page() {
    if (delivery_) delivery_->flush();
  }
  // Asks the browser to close, waits for it, then makes sure its whole process group is gone.
  void shutdown();
  // Start-up failed after the launch: the browser is killed at once, before it can show a window.
  void abandon();

  // The command socket, main thread: a connection that proved the run's secret, a message on it,
  // its end. It carries the document's calls once the document says so over the binding; replies
  // and events keep going by evaluation.
  void socket_opened(SocketPort port);
  void socket_message(std::uint64_t connection, bool binary, std::string payload);
  void socket_closed(std::uint64_t connection);

 private:
  BrowserHost(HostConfig config, HostHooks hooks) : cfg_(std::move(config)), hooks_(std::move(hooks)) {}
  void on_event(const Json& msg);
  void on_target(const Json& info, bool created);
  void attach_main(const std::string& target_id);
  void on_session_event(const std::string& method, const Json& params);
  void on_binding(const Json& params);
  void on_bridge_message(const bridge::ExecutionContext& ctx, bridge::BridgeMessage msg);
  // Handles the messages of one payload in order, each before the next is read.
  void take_messages(const bridge::ExecutionContext& ctx, std::string_view payload);
  void place_window(int inner_width, int inner_height);
  void enforce_min_size(int inner_width, int inner_height);
  void hand_off_popup(const std::string& target_id, const std::string& url);
  void close_target(const std::string& target_id);
  void on_request_paused(const Json& params);
  void watch_popup(const std::string& target_id);
  void on_popup_request(const std::string& session, const Json& params);
  void report_closed();
  void try_socket();
  void on_socket_payload(bool binary, std::string payload);
  // Hands one call of the document to the router; its answer goes back to the document.
  void run_invoke(const bridge::ExecutionContext& ctx, std::int64_t id, std::string command, InvokeBody body,
                  std::map<std::string, std::string> headers);
  void end_socket();

  HostConfig cfg_;
  HostHooks hooks_;
  ChildProcess child_;
  std::shared_ptr<CdpPipe> pipe_;
  std::shared_ptr<PageDelivery> delivery_;
  std::unique_ptr<window::BrowserWindow> window_;
  std::shared_ptr<Latch> installed_ = std::make_shared<Latch>();

  // Main thread only.
  std::string main_target_;
  std::string main_session_;
  std::string browser_context_;
  int window_id_ = -1;
  std::map<int, bridge::ExecutionContext> contexts_;
  int ready_context_ = 0;
  bool placed_ = false;
  int frame_dw_ = 0, frame_dh_ = 0;
  std::pair<int, int> pending_place_{-1, -1};
  std::set<std::string> waiting_popups_;               // opened without an address yet
  std::set<std::string> closed_popups_;                // handed off or closed: later changes are ignored
  std::map<std::string, std::string> popup_sessions_;  // session id -> popup target id
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool closed_reported_ = false;
  std::optional<SocketPort> socket_;
  int socket_context_ = 0;                                 // the document that switched to the socket
  bool socket_live_ = false;                               // the document's socket messages are taken
  std::deque<std::pair<bool, std::string>> socket_early_;  // arrived before the switch
  bool shutting_down_ = false;
};

}  // namespace corvanta::shell::browser
