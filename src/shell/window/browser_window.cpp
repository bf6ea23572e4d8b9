/*
 * Turns window operations into DevTools calls on the pipe and reads the answers back as JSON.
 * Calls about the window's frame go to the Browser domain with the window id, while calls about
 * the page carry the session id. Both ids come from attach(), and until it has run these
 * operations return an error. The window's state is not kept here, so a query asks the browser
 * again. The mutex guards the ids and the state remembered for leaving full screen, and it is
 * released before a pipe call, so a slow answer does not hold up other threads on it.
 */
#include "shell/window/browser_window.h"

#include "shell/window/x11_window_lookup.h"

namespace corvanta::shell::window {

using Json = nlohmann::ordered_json;

void BrowserWindow::attach(std::string target_id, std::string session_id, int window_id) {
  std::lock_guard l(m_);
  ids_ = Ids{std::move(target_id), std::move(session_id), window_id};
}

bool BrowserWindow::attached() const {
  std::lock_guard l(m_);
  return ids_.window >= 0;
}

int BrowserWindow::window_id() const {
  std::lock_guard l(m_);
  return ids_.window;
}

// Hands out a copy made under the lock, so a caller can go on to a pipe call without holding m_. A
// window of -1, the default, means attach() has not run.
Result<BrowserWindow::Ids> BrowserWindow::ids() const {
  std::lock_guard l(m_);
  if (ids_.window < 0) return err("the window is not open yet");
  return ids_;
}

Result<WindowBounds> BrowserWindow::bounds() {
  auto id = ids();
  if (!id) return std::move(id).take_error();
  auto r = pipe_.call("Browser.getWindowBounds", Json{{"windowId", id->window}});
  if (!r) return std::move(r).take_error();
  // Fields the answer leaves out take defaults: without "bounds" the result is 0 x 0 at 0,0 in the
  // "normal" state.
  const Json b = r->value("bounds", Json::object());
  return WindowBounds{b.value("left", 0), b.value("top", 0), b.value("width", 0), b.value("height", 0),
                      b.value("windowState", std::string("normal"))};
}

Status BrowserWindow::set_state(const std::string& state) {
  auto id = ids();
  if (!id) return std::move(id).take_error();
  auto cur = bounds();
  if (!cur) return std::move(cur).take_error();
  if (cur->state == state) return {};
  // A change between two special states takes two calls: maximized to fullscreen first sends
  // "normal", then "fullscreen". If the second call fails, the window stays in the normal state.
  if (cur->state != "normal" && state != "normal") {
    auto r = pipe_.call("Browser.setWindowBounds", Json{{"windowId", id->window}, {"bounds", {{"windowState", "normal"}}}});
    if (!r) return std::move(r).take_error();
  }
  auto r = pipe_.call("Browser.setWindowBounds", Json{{"windowId", id->window}, {"bounds", {{"windowState", state}}}});
  if (!r) return std::move(r).take_error();
  return {};
}

Status BrowserWindow::set_outer_size(int width, int height) {
  auto id = ids();
  if (!id) return std::move(id).take_error();
  // The window leaves any other state before the size is sent. If that fails, no size goes out.
  if (auto st = set_state("normal"); !st) return st;
  auto r = pipe_.call("Browser.setWindowBounds",
                      Json{{"windowId", id->window}, {"bounds", {{"width", width}, {"height", height}}}});
  if (!r) return std::move(r).take_error();
  return {};
}

Result<Json> BrowserWindow::evaluate(const std::string& expression) {
  auto id = ids();
  if (!id) return std::move(id).take_error();
  // returnByValue asks for the result itself as JSON instead of a handle to an object in the page.
  auto r = pipe_.call("Runtime.evaluate",
                      Json{{"expression", expression}, {"returnByValue", true}, {"allowUnsafeEvalBlockedByCSP", false}},
                      id->session);
  if (!r) return std::move(r).take_error();
  // An expression that throws still gives a successful call, with the exception inside the reply,
  // so it needs a check of its own.
  if (r->contains("exceptionDetails")) return err("the page could not answer");
  // An expression without a JSON value, such as undefined, comes back as null. Callers therefore
  // check the type before they read it.
  return r->value("result", Json::object()).value("value", Json());
}

Status BrowserWindow::show() {
  auto id = ids();
  if (!id) return std::move(id).take_error();
  auto r = pipe_.call("Page.bringToFront", Json::object(), id->session);
  if (!r) return std::move(r).take_error();
  return {};
}

Status BrowserWindow::unminimize() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  if (b->state != "minimized") return {};
  return show();
}

Status BrowserWindow::set_focus() { return show(); }

Result<bool> BrowserWindow::is_fullscreen() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  return b->state == "fullscreen";
}

Status BrowserWindow::set_fullscreen(bool on) {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  if (on) {
    if (b->state == "fullscreen") return {};
    {
      std::lock_guard l(m_);
      // Written just before entering full screen, and the early return above keeps a repeated call
      // from storing "fullscreen" here. A minimized window is remembered as normal, so leaving
      // full screen does not hide it.
      before_fullscreen_ = b->state == "minimized" ? "normal" : b->state;
    }
    return set_state("fullscreen");
  }
  if (b->state != "fullscreen") return {};
  std::string back;
  {
    std::lock_guard l(m_);
    // Empty when full screen was entered some other way than through this method.
    back = before_fullscreen_.empty() ? "normal" : before_fullscreen_;
  }
  // Leaving full screen returns the window to how it was (maximized, usually).
  return set_state(back);
}

Result<bool> BrowserWindow::is_maximized() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  return b->state == "maximized";
}

Result<bool> BrowserWindow::is_minimized() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  return b->state == "minimized";
}

Result<bool> BrowserWindow::is_focused() {
  auto v = evaluate("document.hasFocus()");
  if (!v) return std::move(v).take_error();
  return v->is_boolean() && v->get<bool>();
}

Result<bool> BrowserWindow::is_visible() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  return b->state != "minimized";
}

Status BrowserWindow::maximize() { return set_state("maximized"); }

Status BrowserWindow::unmaximize() {
  auto b = bounds();
  if (!b) return std::move(b).take_error();
  // Without this check a full-screen or minimized window would be brought to the normal state too.
  return b->state == "maximized" ? set_state("normal") : Status{};
}

Result<Size> BrowserWindow::inner_size() {
  // Converts CSS pixels to device pixels: 1280 x 720 at a ratio of 1.5 gives 1920 x 1080.
  auto v = evaluate("[Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]");
  if (!v) return std::move(v).take_error();
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
    return err("the page could not answer");
  return Size{(*v)[0].get<int>(), (*v)[1].get<int>()};
}

Result<std::string> BrowserWindow::title() {
  auto v = evaluate("document.title");
  if (!v) return std::move(v).take_error();
  return v->is_string() ? v->get<std::string>() : std::string();
}

std::uint64_t BrowserWindow::native_handle() {
  if (auto x = xid_.load()) return x;
  auto x = find_x11_window_of_pid(browser_pid_, "corvanta");
  // A result of 0 is not stored, so a lookup made before the window exists is repeated on the next
  // call.
  if (x) xid_ = x;
  return x;
}

}  // namespace corvanta::shell::window
