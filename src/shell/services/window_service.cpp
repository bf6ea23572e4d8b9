/*
 * Answers the page's window commands from three sources: monitors and the pointer are read from
 * GDK on the calling thread, a few properties have constant answers, and the rest is asked of the
 * browser window. The handler sorts a command in that order and returns false, without replying,
 * for a name it does not know. Browser commands have their window and arguments checked first and
 * then run in a task, where run_browser_command waits for the browser and turns its Result into a
 * reply.
 */
#include "shell/services/window_service.h"

#include <cmath>
#include <functional>
#include <map>

#include <gdk/gdk.h>

#include "common/task_pool.h"
#include "platform/display.h"
#include "shell/app.h"
#include "shell/window/browser_window.h"

namespace corvanta::shell {

namespace {

// GDK gives geometry in application pixels; multiplying by the monitor's scale turns it into
// device pixels. A monitor of 1920 by 1080 at scale 2 is answered as 3840 by 2160.
Json rect_json(const GdkRectangle& r, int scale) {
  return Json{{"position", {{"x", r.x * scale}, {"y", r.y * scale}}},
              {"size", {{"width", r.width * scale}, {"height", r.height * scale}}}};
}

Json monitor_json(GdkMonitor* m) {
  if (!m) return nullptr;
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(m, &geo);
  gdk_monitor_get_workarea(m, &work);
  int scale = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  Json j = rect_json(geo, scale);
  j["name"] = model ? Json(model) : Json();
  j["scaleFactor"] = scale;
  j["workArea"] = rect_json(work, scale);
  return j;
}

// Turns a Result into a reply, with shape building the JSON on success. Callers name T explicitly
// because it cannot be deduced from a lambda passed for a std::function.
template <class T>
void answer(Responder& reply, Result<T> r, std::function<Json(const T&)> shape) {
  if (r) reply.resolve(shape(*r));
  else reply.reject_text(r.error());
}

void answer_status(Responder& reply, const Status& st) {
  if (st) reply.resolve(nullptr);
  else reply.reject_text(st.error());
}

class WindowService : public Service {
 public:
  std::string name() const override { return "window"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    const Json args = invoke.body.raw || !invoke.body.json.is_object() ? Json::object() : invoke.body.json;
    // The page may address another window by label; without a text label the command applies to
    // the window it came from.
    const std::string label = args.contains("label") && args["label"].is_string() ? args["label"].get<std::string>()
                                                                                  : invoke.window_label;

    // Questions about the display are answered from GDK on this (the main) thread.
    if (command == "get_all_windows") {
      reply.resolve(app.window("main") ? Json::array({"main"}) : Json::array());
      return true;
    }
    // The toolkit is ready once the tray is up; a service used without one sets it up here.
    const bool display_question = command == "primary_monitor" || command == "current_monitor" ||
                                  command == "available_monitors" || command == "monitor_from_point" ||
                                  command == "cursor_position";
    if (display_question) platform::ensure_toolkit();
    if (command == "primary_monitor" || command == "current_monitor") {
      GdkDisplay* d = gdk_display_get_default();
      GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
      // A display may have no primary monitor; the first one then stands in for it. Without a
      // display or any monitor the answer is null.
      if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
      reply.resolve(monitor_json(m));
      return true;
    }
    if (command == "available_monitors") {
      Json list = Json::array();
      if (GdkDisplay* d = gdk_display_get_default())
        for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) list.push_back(monitor_json(gdk_display_get_monitor(d, i)));
      reply.resolve(list);
      return true;
    }
    if (command == "monitor_from_point") {
      GdkDisplay* d = gdk_display_get_default();
      // Missing coordinates count as 0, and fractions are cut toward zero, so 1919.9 becomes 1919.
      int x = args.value("x", 0.0), y = args.value("y", 0.0);
      reply.resolve(d ? monitor_json(gdk_display_get_monitor_at_point(d, x, y)) : Json());
      return true;
    }
    if (command == "cursor_position") {
      GdkDisplay* d = gdk_display_get_default();
      GdkSeat* seat = d ? gdk_display_get_default_seat(d) : nullptr;
      GdkDevice* ptr = seat ? gdk_seat_get_pointer(seat) : nullptr;
      if (!ptr) {
        reply.reject_text("plugin:window|cursor_position: no pointer device");
        return true;
      }
      int x = 0, y = 0;
      gdk_device_get_position(ptr, nullptr, &x, &y);
      reply.resolve(Json{{"x", x}, {"y", y}});
      return true;
    }
    // Answered without looking up the window, so an unknown label gets these values too.
    static const std::map<std::string, bool> fixed{
        {"is_resizable", true},   {"is_closable", true},    {"is_decorated", true},     {"is_enabled", true},
        {"is_maximizable", true}, {"is_minimizable", true}, {"is_always_on_top", false}};
    if (auto f = fixed.find(command); f != fixed.end()) {
      reply.resolve(f->second);
      return true;
    }
    if (command == "activity_name" || command == "scene_identifier") {
      reply.reject_text("plugin:window|" + command + " is not supported by this desktop shell");
      return true;
    }

    // Used as a set: only the names matter, not the numbers. A name added here also needs a branch
    // in run_browser_command, or the page gets the error at that method's end.
    static const std::map<std::string, int> browser_commands{
        {"is_fullscreen", 0}, {"set_fullscreen", 0}, {"set_focus", 0},
        {"is_maximized", 0},  {"is_minimized", 0},   {"is_focused", 0},
        {"is_visible", 0},    {"title", 0},          {"inner_size", 0},
        {"outer_size", 0},    {"inner_position", 0}, {"outer_position", 0},
        {"scale_factor", 0},  {"theme", 0},          {"internal_toggle_maximize", 0}};
    if (!browser_commands.count(command)) return false;

    // Null both for an unknown label and for a window that is not a BrowserWindow, so the two get
    // the same answer.
    auto* w = dynamic_cast<window::BrowserWindow*>(app.window(label));
    if (!w) {
      reply.reject_text("window not found");
      return true;
    }
    // Tested here because get<bool> throws on other JSON types; a number such as 1 is refused, not
    // converted.
    if (command == "set_fullscreen" && !(args.contains("value") && args["value"].is_boolean())) {
      reply.reject_text(
          "invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value");
      return true;
    }
    const bool value = command == "set_fullscreen" ? args["value"].get<bool>() : false;
    // The browser answers over the pipe: wait for it on a worker, not on the main thread.
    app.tasks().spawn([w, command, value, reply]() mutable { run_browser_command(*w, command, value, reply); });
    return true;
  }

 private:
  // Blocks its worker until the browser answers. The task holds the window as a plain pointer, so
  // the window must outlive it.
  static void run_browser_command(window::BrowserWindow& w, const std::string& c, bool value, Responder& reply) {
    auto as_bool = [](const bool& b) { return Json(b); };
    if (c == "is_fullscreen") return answer<bool>(reply, w.is_fullscreen(), as_bool);
    if (c == "is_maximized") return answer<bool>(reply, w.is_maximized(), as_bool);
    if (c == "is_minimized") return answer<bool>(reply, w.is_minimized(), as_bool);
    if (c == "is_focused") return answer<bool>(reply, w.is_focused(), as_bool);
    if (c == "is_visible") return answer<bool>(reply, w.is_visible(), as_bool);
    if (c == "set_fullscreen") return answer_status(reply, w.set_fullscreen(value));
    if (c == "set_focus") return answer_status(reply, w.set_focus());
    if (c == "title") return answer<std::string>(reply, w.title(), [](const std::string& t) { return Json(t); });
    if (c == "inner_size")
      return answer<Size>(reply, w.inner_size(), [](const Size& s) {
        return Json{{"width", s.width}, {"height", s.height}};
      });
    if (c == "outer_size" || c == "outer_position" || c == "inner_position") {
      // One bounds call serves three commands. For a window at left 10 and top 20, sized 800 by
      // 600, outer_size answers 800 and 600, and both position commands answer 10 and 20.
      auto b = w.bounds();
      if (!b) return reply.reject_text(b.error());
      if (c == "outer_size") return reply.resolve(Json{{"width", b->width}, {"height", b->height}});
      return reply.resolve(Json{{"x", b->left}, {"y", b->top}});
    }
    if (c == "scale_factor") {
      auto v = w.evaluate("devicePixelRatio");
      if (!v) return reply.reject_text(v.error());
      // A result that is not a number is answered as 1.0, so the page can always calculate with
      // it.
      return reply.resolve(v->is_number() ? *v : Json(1.0));
    }
    if (c == "theme") {
      auto v = w.evaluate("matchMedia('(prefers-color-scheme: dark)').matches");
      if (!v) return reply.reject_text(v.error());
      // Anything but a true result counts as light.
      return reply.resolve(v->is_boolean() && v->get<bool>() ? "dark" : "light");
    }
    if (c == "internal_toggle_maximize") {
      // The state is read first and reversed by a second call; if reading fails, neither maximize
      // nor unmaximize is sent.
      auto m = w.is_maximized();
      if (!m) return reply.reject_text(m.error());
      return answer_status(reply, *m ? w.unmaximize() : w.maximize());
    }
    reply.reject_text("Command plugin:window|" + c + " not found");
  }
};

}  // namespace

ServicePtr make_window_service() { return std::make_unique<WindowService>(); }

}  // namespace corvanta::shell
