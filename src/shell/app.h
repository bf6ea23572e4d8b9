#pragma once
// The application handle: how commands, services and capture threads reach the window, events,
// managed state, the worker pool and the application's folders.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/ipc.h"
#include "shell/state_registry.h"

namespace corvanta {
class TaskPool;
}

namespace corvanta::shell {

struct Context;  // the compiled-in application context (config/context.h)

struct Size {
  int width = 0;
  int height = 0;
};

// Control of one browser window. Every call is safe from any thread; calls that need the browser
// return once the browser answered (or failed).
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Status show() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Result<Size> inner_size() = 0;
  virtual Result<std::string> title() = 0;
  // X11 window id of the browser's top-level window (0 when unknown); dialogs use it as parent.
  virtual std::uint64_t native_handle() = 0;
};

// The one window the setup hook opens.
struct WindowSpec {
  std::string label = "main";
  std::string url;
  std::string title;
  bool maximized = true;
  Size inner{1200, 800};
  Size min_inner{800, 600};
  bool devtools = false;
  bool native_drag_drop = false;
};

struct AppPaths {
  std::string config_dir;  // $XDG_CONFIG_HOME/com.vorlumex.corvanta (database lives here)
  std::string data_dir;    // $XDG_DATA_HOME/com.vorlumex.corvanta (browser profile)
  std::string cache_dir;   // $XDG_CACHE_HOME/com.vorlumex.corvanta
  std::string executable;  // /proc/self/exe resolved
};

// The application's configuration folder for `identifier` ($XDG_CONFIG_HOME, else ~/.config),
// the same one the running application uses; not created here.
std::string app_config_dir(const std::string& identifier);

class App {
 public:
  virtual ~App() = default;

  // Sends an event to every web view (and host-side listeners). Thread-safe; queued until the
  // page is ready.
  virtual void emit(const std::string& event, const Json& payload) = 0;
  // Like emit, but a newer payload of the same event replaces one that has not been delivered
  // yet (video frames must not pile up).
  virtual void emit_latest(const std::string& event, const Json& payload) = 0;
  // Like emit, but a page that does not listen to `event` yet still gets it, kept for its first
  // listener: for what must not be lost while the interface is starting.
  virtual void emit_kept(const std::string& event, const Json& payload) { emit(event, payload); }

  virtual Window* window(const std::string& label) = 0;
  // Opens a browser window on spec.url (main thread only).
  virtual Result<Window*> create_window(const WindowSpec& spec) = 0;

  // Runs fn on the main thread (the event loop). Safe from any thread.
  virtual void post(std::function<void()> fn) = 0;
  // The worker pool ("asynchronous runtime").
  virtual TaskPool& tasks() = 0;

  virtual void exit(int code) = 0;
  virtual void restart() = 0;

  virtual const AppPaths& paths() const = 0;
  virtual const Context& context() const = 0;

  // Deep links the program was started with (set once at the first launch).
  virtual std::vector<std::string> deep_links() const = 0;

  StateRegistry& states() { return states_; }
  template <class T>
  std::shared_ptr<T> state() const {
    return states_.get<T>();
  }

 private:
  StateRegistry states_;
};

}  // namespace corvanta::shell
