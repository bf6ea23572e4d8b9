#pragma once
// The main window as the browser shows it, controlled over the DevTools connection. Every call is
// safe from any thread and returns once the browser answered.
#include <atomic>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.h"
#include "shell/browser/cdp_pipe.h"

namespace corvanta::shell::window {

struct WindowBounds {
  int left = 0, top = 0, width = 0, height = 0;
  std::string state;  // "normal", "maximized", "minimized", "fullscreen"
};

class BrowserWindow : public Window {
 public:
  BrowserWindow(std::string label, browser::CdpPipe& pipe, pid_t browser_pid)
      : label_(std::move(label)), pipe_(pipe), browser_pid_(browser_pid) {}

  // Called once the page target is attached and its window is known.
  void attach(std::string target_id, std::string session_id, int window_id);
  bool attached() const;
  int window_id() const;

  std::string label() const override { return label_; }
  Status show() override;
  Status unminimize() override;
  Status set_focus() override;
  Result<bool> is_fullscreen() override;
  Status set_fullscreen(bool on) override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_focused() override;
  Result<bool> is_visible() override;
  Status maximize() override;
  Status unmaximize() override;
  Result<Size> inner_size() override;
  Result<std::string> title() override;
  std::uint64_t native_handle() override;

  Result<WindowBounds> bounds();
  // Sets the window state, passing through "normal" where the browser needs it.
  Status set_state(const std::string& state);
  // Normal state with this outer size.
  Status set_outer_size(int width, int height);
  // Evaluates an expression in the page and returns its value.
  Result<Json> evaluate(const std::string& expression);

 private:
  struct Ids {
    std::string target, session;
    int window = -1;
  };
  Result<Ids> ids() const;

  std::string label_;
  browser::CdpPipe& pipe_;
  pid_t browser_pid_;
  mutable std::mutex m_;
  Ids ids_;
  std::string before_fullscreen_;
  std::atomic<std::uint64_t> xid_{0};
};

}  // namespace corvanta::shell::window
