/*
 * Runs the browser process over a pipe and joins its main page to the host. Events without a
 * session tell of targets, from which the main page is chosen and popups are sorted out; events of
 * the main session carry execution contexts, navigations and bridge calls. Attaching installs the
 * binding and the document script, the document's ready message starts event delivery, and a
 * socket may then take over from the binding. ready_context_ ties these together: when that
 * context ends, its socket and listeners end too. Apart from Latch nothing here is locked, so the
 * handlers and calls must not run concurrently.
 */
#include "shell/browser/browser_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace corvanta::shell::browser {

// The latch stays open for good, so opening it again from another path does no harm.
void Latch::open() {
  std::lock_guard l(m_);
  open_ = true;
  cv_.notify_all();
}

// Returns true at once if the latch opened earlier, and false if the time runs out first.
bool Latch::wait(int timeout_ms) {
  std::unique_lock l(m_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return open_; });
}

namespace {

// Answers one invocation in the calling document.
class PageReplySink : public ReplySink {
 public:
  // Session, context and id are fixed when the call arrives, so a late answer is still addressed
  // to the document that asked, not to the one loaded since.
  PageReplySink(std::shared_ptr<PageDelivery> delivery, std::string session, int context, std::int64_t id)
      : delivery_(std::move(delivery)), session_(std::move(session)), context_(context), id_(id) {}
  void resolve(Json value) override { send(1, value); }
  void resolve_bytes(std::string bytes) override { delivery_->post_bytes(session_, context_, id_, std::move(bytes)); }
  void reject(Json error) override { send(0, error); }

 private:
  // Kind 1 marks a result, 0 an error.
  void send(int kind, const Json& value) { delivery_->post_reply(session_, context_, id_, kind, value); }
  // Shared, so an answer given after the host is gone still has an object to go to.
  std::shared_ptr<PageDelivery> delivery_;
  std::string session_;
  int context_;
  std::int64_t id_;
};

// How long a popup may stay blank before it is closed.
constexpr int kBlankPopupGraceMs = 3000;

// Document requests pass through Fetch.requestPaused before they leave.
Json document_requests() {
  return Json{{"patterns", Json::array({{{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}}})}};
}

// An empty address and the whole about: scheme count as blank.
bool is_real_url(const std::string& url) { return !url.empty() && url != "about:blank" && url.rfind("about:", 0) != 0; }

}  // namespace

// Returns once the process runs and the first commands are sent. The main page is attached later,
// from events, and installed_ opens when that has succeeded or failed.
Result<std::unique_ptr<BrowserHost>> BrowserHost::start(HostConfig config, HostHooks hooks) {
  std::unique_ptr<BrowserHost> host(new BrowserHost(std::move(config), std::move(hooks)));
  if (host->cfg_.installed) host->installed_ = host->cfg_.installed;
  auto child = spawn_with_pipe(chromium_args(host->cfg_.launch));
  if (!child) return std::move(child).take_error();
  host->child_ = *child;
  BrowserHost* self = host.get();
  CdpPipe::Handlers h;
  h.deliver = host->hooks_.post;
  h.event = [self](const Json& msg) { self->on_event(msg); };
  h.closed = [self] { self->report_closed(); };
  h.loop_reads = true;
  h.drained = [self] { self->flush_page(); };
  host->pipe_ = std::make_shared<CdpPipe>(child->to_child, child->from_child, std::move(h));
  host->delivery_ = std::make_shared<PageDelivery>(host->pipe_, host->cfg_.names.reply);
  host->window_ = std::make_unique<window::BrowserWindow>(host->cfg_.label, *host->pipe_, child->pid);
  // The delivery and the window are made before this call, because events may arrive from here on
  // and their handlers use both.
  host->pipe_->start();
  // Discovery also reports targets that exist already, so a page opened before this command is
  // still found.
  host->pipe_->send("Target.setDiscoverTargets", Json{{"discover", true}});
  host->pipe_->send("Browser.grantPermissions",
                    Json{{"origin", host->cfg_.app_origin},
                         {"permissions", {"videoCapture", "audioCapture", "notifications", "displayCapture"}}});
  return host;
}

// shutdown() needs the pipe, so the pipe is released after it. Following abandon() it returns at
// once.
BrowserHost::~BrowserHost() {
  shutdown();
  pipe_.reset();
}

void BrowserHost::shutdown() {
  if (shutting_down_) return;
  // Both flags are set before the browser is told to close, so the events its end causes are
  // ignored and not reported as an unexpected close.
  shutting_down_ = true;
  closed_reported_ = true;
  installed_->open();
  // The destructor also comes here when start() failed to spawn the child, and then there is no
  // pipe.
  if (pipe_ && pipe_->is_open()) (void)pipe_->call("Browser.close", Json::object(), {}, 2000);
  reap_child(child_.pid, 3000);
  child_.pid = -1;
}

// The abrupt way out: it does not ask the browser to close or wait for an answer. It shares its
// flag with shutdown(), so whichever of the two runs first makes the other do nothing.
void BrowserHost::abandon() {
  if (shutting_down_) return;
  shutting_down_ = true;
  closed_reported_ = true;
  installed_->open();
  // A negative number signals a whole process group, which takes the browser's helper processes in
  // that group too. The check matters: 0 would signal the host's own group.
  if (child_.pid > 0) kill(-child_.pid, SIGKILL);
  reap_child(child_.pid, 2000);
  child_.pid = -1;
}

// The pipe's end, the main target's destruction and the session's detachment can all lead here for
// one close; the flag lets the hook run once. The latch opens first, so nobody keeps waiting for a
// page that is gone.
void BrowserHost::report_closed() {
  installed_->open();
  if (closed_reported_) return;
  closed_reported_ = true;
  if (hooks_.closed) hooks_.closed();
}

void BrowserHost::on_event(const Json& msg) {
  if (shutting_down_) return;
  const std::string method = msg.value("method", std::string());
  const Json params = msg.value("params", Json::object());
  const std::string session = msg.value("sessionId", std::string());
  // Attached pages share the one pipe, and the session id tells them apart. Besides the main
  // session, just the paused requests of popups matter.
  if (!session.empty()) {
    if (session == main_session_) on_session_event(method, params);
    else if (method == "Fetch.requestPaused") on_popup_request(session, params);
    return;
  }
  if (method == "Target.targetCreated") {
    on_target(params.value("targetInfo", Json::object()), true);
  } else if (method == "Target.targetInfoChanged") {
    on_target(params.value("targetInfo", Json::object()), false);
  } else if (method == "Target.targetDestroyed") {
    const std::string id = params.value("targetId", std::string());
    waiting_popups_.erase(id);
    closed_popups_.erase(id);
    // The map goes from session to target, so entries of this target are found by value.
    for (auto it = popup_sessions_.begin(); it != popup_sessions_.end();)
      it = it->second == id ? popup_sessions_.erase(it) : std::next(it);
    if (!main_target_.empty() && id == main_target_) report_closed();
  } else if (method == "Target.detachedFromTarget") {
    // Without the second test, an event with no session id would match the still empty
    // main_session_ before the page is attached.
    if (params.value("sessionId", std::string()) == main_session_ && !main_session_.empty()) {
      // The page went away under us (crash or close); without it the app has no window.
      report_closed();
    }
  }
}

// Sorts page targets as they appear or change. The first page without an opener becomes the main
// one. A popup waits until it has an address, then is closed and its address handed over if the
// scheme allows. Another page opened later without an opener, such as a second browser window, is
// closed on creation.
void BrowserHost::on_target(const Json& info, bool created) {
  if (info.value("type", std::string()) != "page") return;
  const std::string id = info.value("targetId", std::string());
  const std::string url = info.value("url", std::string());
  const std::string opener = info.value("openerId", std::string());
  // Closing takes a while, and a target already told to close may still report changes; acting on
  // them could open its address twice.
  if (id.empty() || id == main_target_ || closed_popups_.count(id)) return;

  if (main_target_.empty() && created && opener.empty() && url.rfind("devtools://", 0) != 0) {
    main_target_ = id;
    // Later pages are compared with this context. One that names no context counts as being in the
    // same one.
    browser_context_ = info.value("browserContextId", std::string());
    attach_main(id);
    return;
  }
  // Pages in other browser contexts belong to test tooling, not to the user.
  if (!browser_context_.empty() && info.value("browserContextId", browser_context_) != browser_context_ &&
      url.rfind("devtools://", 0) != 0)
    return;

  // A target already waiting stays a popup even if a later change names no opener.
  const bool popup = !opener.empty() || waiting_popups_.count(id);
  if (popup && !is_real_url(url)) {
    // Its address may come with a later change (window.open then a new location); one that stays
    // blank is closed.
    if (!waiting_popups_.insert(id).second) return;
    watch_popup(id);
    if (hooks_.post_after) {
      // The timer can fire after the host is destroyed, so alive_ is tested before any member is
      // touched. A popup that found its address meanwhile has left waiting_popups_ and is left
      // alone.
      hooks_.post_after(kBlankPopupGraceMs, [this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired() || !waiting_popups_.count(id)) return;
        waiting_popups_.erase(id);
        close_target(id);
      });
    }
    return;
  }
  if (!created && !popup) return;  // already closed when it was created
  // The print preview of the window's own page (window.print) stays until the user closes it.
  if (!popup && url.rfind("chrome://print/", 0) == 0) return;
  waiting_popups_.erase(id);
  // A popup that starts at about:blank and then moves to an https page ends here on its second
  // event. One with another scheme, such as data:, is closed and nothing is opened.
  if (popup && (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0 ||
                url.rfind("tel:", 0) == 0))
    hand_off_popup(id, url);
  else close_target(id);
}

void BrowserHost::hand_off_popup(const std::string& target_id, const std::string& url) {
  close_target(target_id);
  if (hooks_.open_url) hooks_.open_url(url);
}

void BrowserHost::close_target(const std::string& target_id) {
  // Recorded before the command is sent, so events and answers still on their way find the target
  // marked as closed.
  closed_popups_.insert(target_id);
  pipe_->send("Target.closeTarget", Json{{"targetId", target_id}});
}

// A popup's address is known only once its document commits, which can take long; its first
// document request tells it at once. The request never leaves: the address goes to the desktop.
void BrowserHost::watch_popup(const std::string& target_id) {
  // With flatten, the popup's events come over this same pipe marked with its session id, which is
  // what on_event() sorts by.
  pipe_->send("Target.attachToTarget", Json{{"targetId", target_id}, {"flatten", true}}, {}, [this, target_id](CdpAnswer a) {
    // The popup may have shown its address and been closed before this answer arrived.
    if (!a || closed_popups_.count(target_id)) return;
    const std::string session = a->value("sessionId", std::string());
    popup_sessions_[session] = target_id;
    pipe_->send("Fetch.enable", document_requests(), session);
  });
}

void BrowserHost::on_popup_request(const std::string& session, const Json& params) {
  auto it = popup_sessions_.find(session);
  if (it == popup_sessions_.end()) return;
  const std::string target_id = it->second;
  const std::string url = params.value("request", Json::object()).value("url", std::string());
  // The request is failed even if the popup is already marked closed, since a paused request stays
  // pending until it is answered.
  pipe_->send("Fetch.failRequest",
              Json{{"requestId", params.value("requestId", std::string())}, {"errorReason", "BlockedByClient"}}, session);
  if (closed_popups_.count(target_id)) return;
  waiting_popups_.erase(target_id);
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) hand_off_popup(target_id, url);
  else close_target(target_id);
}

// Each paused request gets one answer, continue or 204, or its load would hang. The frame id is
// compared with the target id because in Chromium a page's main frame carries the id of its
// target.
void BrowserHost::on_request_paused(const Json& params) {
  const std::string request_id = params.value("requestId", std::string());
  const std::string url = params.value("request", Json::object()).value("url", std::string());
  // Only the window's own document must stay on the app's origin; frames inside it may not.
  if (params.value("frameId", std::string()) != main_target_ || bridge::origin_of(url) == cfg_.app_origin) {
    pipe_->send("Fetch.continueRequest", Json{{"requestId", request_id}}, main_session_);
    return;
  }
  // A 204 ends the navigation and the app's page stays where it is; the address goes to the
  // system's browser instead.
  pipe_->send("Fetch.fulfillRequest", Json{{"requestId", request_id}, {"responseCode", 204}}, main_session_);
  // Other schemes end with the 204 alone and are not passed to the desktop.
  if (hooks_.open_url && (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)) hooks_.open_url(url);
}

void BrowserHost::attach_main(const std::string& target_id) {
  pipe_->send("Target.attachToTarget", Json{{"targetId", target_id}, {"flatten", true}}, {}, [this, target_id](CdpAnswer a) {
    if (!a) {
      std::fprintf(stderr, "corvanta: cannot attach to the window's page: %s\n", a.error().c_str());
      // Opened on failure as well, so a waiting caller goes on instead of sitting out its timeout.
      installed_->open();
      return;
    }
    main_session_ = a->value("sessionId", std::string());
    const auto& s = main_session_;
    // The binding and the script go in before Runtime.enable, whose answer stands for the whole
    // setup: commands of a session are handled in order, so by then the script is registered.
    pipe_->send("Runtime.addBinding", Json{{"name", cfg_.names.binding}}, s);
    pipe_->send("Page.enable", Json::object(), s);
    pipe_->send("Page.addScriptToEvaluateOnNewDocument", Json{{"source", cfg_.document_script}}, s);
    // Every document the window is asked to load passes on_request_paused first.
    pipe_->send("Fetch.enable", document_requests(), s);
    // Enabling also reports the contexts that exist already, which fills contexts_ for a document
    // that loaded before the attach.
    pipe_->send("Runtime.enable", Json::object(), s, [this](const CdpAnswer&) {
      installed_->open();
      // A document that committed before the script was registered has no bridge: load it again.
      pipe_->send("Runtime.evaluate",
                  Json{{"expression", "location.origin + '|' + typeof window.__CORVANTA_HOST__"}, {"returnByValue", true}},
                  main_session_, [this](CdpAnswer r) {
                    if (!r) return;
                    auto v = r->value("result", Json::object()).value("value", std::string());
                    // Reloads just when the page is on the app's origin and lacks the bridge. With
                    // the bridge in place the value ends in "|object" and nothing happens.
                    if (v == cfg_.app_origin + "|undefined") pipe_->send("Page.reload", Json::object(), main_session_);
                  });
    });
    pipe_->send("Browser.getWindowForTarget", Json{{"targetId", target_id}}, {}, [this, target_id](CdpAnswer w) {
      if (!w) return;
      window_id_ = w->value("windowId", -1);
      window_->attach(target_id, main_session_, window_id_);
      // The document reported its size before the window id was known; place_window() kept that
      // size, and it is used now.
      if (pending_place_.first >= 0) place_window(pending_place_.first, pending_place_.second);
    });
  });
}

void BrowserHost::on_session_event(const std::string& method, const Json& params) {
  if (method == "Runtime.bindingCalled") {
    on_binding(params);
  } else if (method == "Fetch.requestPaused") {
    on_request_paused(params);
  } else if (method == "Runtime.executionContextCreated") {
    const Json c = params.value("context", Json::object());
    const Json aux = c.value("auxData", Json::object());
    // Missing fields fall back to id 0, empty strings and a non-default context. may_invoke()
    // later judges calls by this record, so it is built from what the browser reports and not from
    // the page's messages.
    bridge::ExecutionContext ctx{c.value("id", 0), c.value("origin", std::string()), aux.value("frameId", std::string()),
                                 aux.value("isDefault", false)};
    contexts_[ctx.id] = ctx;
  } else if (method == "Runtime.executionContextDestroyed") {
    int id = params.value("executionContextId", 0);
    contexts_.erase(id);
    // Contexts of inner frames come and go without effect; the end of the ready one means that its
    // document is gone.
    if (id == ready_context_) {
      ready_context_ = 0;
      end_socket();
      if (hooks_.page_reset) hooks_.page_reset();
    }
  } else if (method == "Runtime.executionContextsCleared") {
    contexts_.clear();
    // 0 stands for no ready document, so the reset runs once even if both kinds of event arrive
    // for the same context.
    if (ready_context_) {
      ready_context_ = 0;
      end_socket();
      if (hooks_.page_reset) hooks_.page_reset();
    }
  }
}

// The browser puts the binding into every frame of the page, so the caller is identified by its
// context id before the payload is read.
void BrowserHost::on_binding(const Json& params) {
  if (params.value("name", std::string()) != cfg_.names.binding) return;
  auto it = contexts_.find(params.value("executionContextId", 0));
  // Calls from any other frame or origin are dropped unanswered: they never get a reply channel.
  if (it == contexts_.end() || !bridge::may_invoke(it->second, main_target_, cfg_.app_origin)) return;
  // Copied, so the record stays valid if handling a message changes contexts_.
  const bridge::ExecutionContext ctx = it->second;
  take_messages(ctx, params.value("payload", std::string()));
}

// One payload can hold several messages. A text that does not parse is skipped and the ones after
// it are still handled.
void BrowserHost::take_messages(const bridge::ExecutionContext& ctx, std::string_view payload) {
  for (auto text : bridge::bridge_message_texts(payload))
    if (auto msg = bridge::parse_bridge_message(text)) on_bridge_message(ctx, std::move(*msg));
}

void BrowserHost::on_bridge_message(const bridge::ExecutionContext& ctx, bridge::BridgeMessage msg) {
  if (auto* inv = std::get_if<bridge::InvokeMessage>(&msg)) {
    InvokeBody body;
    body.json = std::move(inv->args);
    run_invoke(ctx, inv->id, std::move(inv->command), std::move(body), std::move(inv->headers));
    return;
  }
  if (auto* bad = std::get_if<bridge::RejectedInvoke>(&msg)) {
    // The call could not be accepted but its id is known, so it is answered with the error and the
    // page does not wait in vain.
    Responder(std::make_shared<PageReplySink>(delivery_, main_session_, ctx.id, bad->id)).reject_text(bad->error);
    return;
  }
  if (auto* ready = std::get_if<bridge::ReadyMessage>(&msg)) {
    // The new document may report ready before the old context's end is seen. The old listeners
    // and socket are cleared first, so they do not mix with the new document's.
    if (ready_context_ && ready_context_ != ctx.id && hooks_.page_reset) hooks_.page_reset();
    if (socket_live_ && socket_context_ != ctx.id) end_socket();
    ready_context_ = ctx.id;
    if (hooks_.page_ready) {
      // The callbacks hold their own copies of the delivery, session and context id and not
      // `this`, so they can be kept by the hook's owner without pointing into the host.
      hooks_.page_ready(
          [delivery = delivery_, session = main_session_, id = ctx.id](const std::string& event, const Json& payload) {
            delivery->post(session, id, bridge::event_item(event, payload));
          },
          [delivery = delivery_] { return delivery->congested(); });
    }
    // The first ready document sets the window's size from the configuration. Later ones, such as
    // after a reload, keep the user's size and are held to the minimum.
    if (!placed_) place_window(ready->width, ready->height);
    else enforce_min_size(ready->width, ready->height);
    return;
  }
  if (auto* resize = std::get_if<bridge::ResizeMessage>(&msg)) enforce_min_size(resize->width, resize->height);
  if (auto* lost = std::get_if<bridge::SocketLostMessage>(&msg)) {
    delivery_->socket_lost(main_session_, ctx.id, lost->after);
    return;
  }
  // Accepted from the ready document alone, and once: socket_context_ stays set until end_socket()
  // clears it.
  if (std::holds_alternative<bridge::SocketMessage>(msg) && ctx.id == ready_context_ && !socket_context_) {
    socket_context_ = ctx.id;
    try_socket();
  }
}

void BrowserHost::socket_opened(SocketPort port) {
  // One connection is held at a time; a further one is closed and the first stays.
  if (socket_) {
    port.close();
    return;
  }
  socket_ = std::move(port);
  // The document's word may have come by the binding before the connection reached us.
  try_socket();
}

// The document's socket messages are taken once it has said, by the binding, that it sends over
// the socket from now on: everything it sent by the binding before is done by then, so the order
// of its calls stays. (It says so only after its socket opened and carried the secret.)
void BrowserHost::try_socket() {
  // The connection and the document's message can come in either order. Both paths call this, and
  // whichever comes second passes the test.
  if (!socket_context_ || socket_live_ || !socket_) return;
  socket_live_ = true;
  delivery_->use_socket(
      main_session_, socket_context_, [send = socket_->send](std::string_view text) { return send(false, text); },
      socket_->backlog, [send = socket_->send](std::string_view bytes) { return send(true, bytes); });
  // Moved out before the replay, so the loop does not walk a member that handling a message may
  // change.
  auto early = std::move(socket_early_);
  socket_early_.clear();
  for (auto& [binary, payload] : early) on_socket_payload(binary, std::move(payload));
}

void BrowserHost::socket_message(std::uint64_t connection, bool binary, std::string payload) {
  // The number tells connections apart: a late message from one that was replaced or ended is
  // dropped.
  if (!socket_ || socket_->connection != connection) return;
  if (socket_live_) return on_socket_payload(binary, std::move(payload));
  // Until the document's word arrives by the binding, which it sent just before.
  socket_early_.emplace_back(binary, std::move(payload));
}

void BrowserHost::on_socket_payload(bool binary, std::string payload) {
  // Checked again for every payload, because the context may have ended since the socket was taken
  // into use.
  auto it = contexts_.find(socket_context_);
  if (it == contexts_.end() || !bridge::may_invoke(it->second, main_target_, cfg_.app_origin)) return;
  const bridge::ExecutionContext ctx = it->second;
  if (!binary) {
    take_messages(ctx, payload);
    return;
  }
  // A binary payload is one invocation with a raw body. If it does not parse there is no id to
  // answer, so it is dropped.
  auto bytes = bridge::parse_bytes_invoke(std::move(payload));
  if (!bytes) return;
  InvokeBody body;
  body.raw = true;
  body.bytes = std::move(bytes->bytes);
  run_invoke(ctx, bytes->id, std::move(bytes->command), std::move(body), std::move(bytes->headers));
}

// The common end of both ways in: JSON calls from the binding or socket, and byte calls from the
// socket. Answers go through PageReplySink whichever way the call came.
void BrowserHost::run_invoke(const bridge::ExecutionContext& ctx, std::int64_t id, std::string command, InvokeBody body,
                             std::map<std::string, std::string> headers) {
  Invoke invoke;
  invoke.command = std::move(command);
  invoke.body = std::move(body);
  invoke.headers = std::move(headers);
  invoke.window_label = cfg_.label;
  invoke.webview_label = cfg_.label;
  // Taken from the origin the browser reported for the context, so a message cannot claim another
  // page.
  invoke.page_url = ctx.origin + "/";
  Responder reply(std::make_shared<PageReplySink>(delivery_, main_session_, ctx.id, id));
  if (hooks_.invoke) hooks_.invoke(std::move(invoke), reply);
  else reply.reject_text("Command " + invoke.command + " not found");
}

void BrowserHost::socket_closed(std::uint64_t connection) {
  if (!socket_ || socket_->connection != connection) return;
  // What came before the close stays the document's calls (the page's word may still be on its
  // way by the binding); the document sends by the binding from now on, and hears by evaluation.
  socket_.reset();
  // If the document was live on the socket, socket_live_ and socket_context_ stay set, so its
  // delivery is not moved to a socket again before end_socket().
  delivery_->drop_socket(true);
}

// Unlike socket_closed(), this ends the document's use of the socket: early messages are discarded
// and both markers cleared, so the next document starts on the binding and must announce its own
// socket.
void BrowserHost::end_socket() {
  if (delivery_) delivery_->drop_socket(false);
  if (socket_) socket_->close();
  socket_.reset();
  socket_live_ = false;
  socket_context_ = 0;
  socket_early_.clear();
}

// Sizes the window once. The browser sets outer sizes while the configuration gives inner ones, so
// the frame is measured first: an outer width of 816 around a page of 800 gives 16, and a wanted
// inner width of 1200 becomes 1216.
void BrowserHost::place_window(int inner_width, int inner_height) {
  if (placed_) return;
  if (window_id_ < 0) {
    pending_place_ = {inner_width, inner_height};
    return;
  }
  placed_ = true;
  pipe_->send("Browser.getWindowBounds", Json{{"windowId", window_id_}}, {}, [this, inner_width, inner_height](CdpAnswer a) {
    if (!a) return;
    const Json b = a->value("bounds", Json::object());
    // A maximized or minimized window does not show the normal frame, so the frame sizes are then
    // left as they were.
    if (b.value("windowState", std::string("normal")) == "normal" && inner_width > 0 && inner_height > 0) {
      frame_dw_ = std::max(0, b.value("width", 0) - inner_width);
      frame_dh_ = std::max(0, b.value("height", 0) - inner_height);
    }
    const auto& spec = cfg_.spec;
    pipe_->send("Browser.setWindowBounds",
                Json{{"windowId", window_id_},
                     {"bounds", {{"width", spec.inner.width + frame_dw_}, {"height", spec.inner.height + frame_dh_}}}});
    // Sent separately and last: the protocol does not allow a maximized state together with a
    // width or height.
    if (spec.maximized)
      pipe_->send("Browser.setWindowBounds", Json{{"windowId", window_id_}, {"bounds", {{"windowState", "maximized"}}}});
  });
}

// Grows a window whose page fell below the minimum. With a minimum of 800 by 600, a page of 700 by
// 650 in a window of 716 by 690 has a frame of 16 by 40, and the window becomes 816 by 690: the
// width is raised and the height stays.
void BrowserHost::enforce_min_size(int inner_width, int inner_height) {
  const auto& min = cfg_.spec.min_inner;
  // Without a window id there is nothing to resize, and a size of zero or less is no usable
  // measurement.
  if (window_id_ < 0 || inner_width <= 0 || inner_height <= 0) return;
  if (inner_width >= min.width && inner_height >= min.height) return;
  pipe_->send("Browser.getWindowBounds", Json{{"windowId", window_id_}}, {}, [this, inner_width, inner_height](CdpAnswer a) {
    if (!a) return;
    const Json b = a->value("bounds", Json::object());
    // The state is asked for at this point because a maximized, minimized or full-screen window
    // must not be pulled back to a fixed size.
    if (b.value("windowState", std::string("normal")) != "normal") return;
    const auto& min = cfg_.spec.min_inner;
    int dw = std::max(0, b.value("width", 0) - inner_width);
    int dh = std::max(0, b.value("height", 0) - inner_height);
    pipe_->send(
        "Browser.setWindowBounds",
        Json{{"windowId", window_id_},
             {"bounds",
              {{"width", std::max(inner_width, min.width) + dw}, {"height", std::max(inner_height, min.height) + dh}}}});
  });
}

}  // namespace corvanta::shell::browser
