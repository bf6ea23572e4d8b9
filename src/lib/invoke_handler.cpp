/*
 * Routes commands from the interface to the desktop, media and screen-share functions and turns
 * their results into replies. invoke_handler looks the name up in a fixed table and calls the
 * handler, which fetches the state it needs, extracts its arguments, makes the call and replies
 * with the result. Success is sent as a value or null, failure as the error text. Handlers run on
 * the calling thread, except that download moves its work to the task pool and replies from there.
 */
#include "lib/invoke_handler.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "common/task_pool.h"
#include "desktop/desktop.h"
#include "lib/command_args.h"
#include "media/media.h"
#include "media/records_json.h"
#include "media/states.h"
#include "screen_share/screen_share.h"

namespace corvanta::lib {

namespace {

using shell::App;
using shell::Invoke;
using shell::Json;
using shell::Responder;

// Device lists and the microphone format keep the key order of media/records_json.h.
Json to_json(const std::vector<media::CaptureDeviceInfo>& list) { return Json(list); }

// An absent value is sent as JSON null, which the receiver can tell from an empty string.
Json to_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// A Status carries no value, so success is answered with null.
void answer(const Responder& reply, const Status& s) {
  if (s) reply.resolve(nullptr);
  else reply.reject_text(s.error());
}

// `convert` is called only on success, so it can rely on a value being there. Each caller supplies
// it because the result types need different conversions to JSON.
template <class T, class F>
void answer(const Responder& reply, const Result<T>& r, F&& convert) {
  if (r) reply.resolve(convert(*r));
  else reply.reject_text(r.error());
}

// The managed state of type T, or a rejection when start-up did not register it.
template <class T>
std::shared_ptr<T> state_or_reject(App& app, const Invoke& invoke, const Responder& reply, const char* type) {
  // The caller gets an empty pointer after the rejection has been sent and must return without
  // replying again.
  auto s = app.state<T>();
  if (!s)
    reply.reject_text("state " + std::string(type) + " is not managed for command " + command_display_name(invoke.command));
  return s;
}

// var names the variable it declares, so it cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ARG_OR_REJECT(var, expr)    \
  auto var = (expr);                \
  if (!var) {                       \
    reply.reject_text(var.error()); \
    return;                         \
  }
// NOLINTEND(bugprone-macro-parentheses)

using Handler = std::function<void(App&, Invoke&, const Responder&)>;

void greet(App&, Invoke& invoke, const Responder& reply) {
  // The macro returns from the enclosing function after rejecting, so the line below runs only
  // with a valid name.
  ARG_OR_REJECT(name, arg_string(invoke, "name"));
  reply.resolve("Hello, " + *name + "! Corvanta greets you from the desktop.");
}

void download(App& app, Invoke& invoke, const Responder& reply) {
  // Extraction and the download both run on the worker pool; the request is copied so the task
  // owns what it reads.
  auto request = std::make_shared<Invoke>(invoke);
  // The reply is copied into the task because download returns without waiting for the work. `app`
  // is captured by reference and has to outlive the task.
  app.tasks().spawn([&app, request, reply] {
    auto url = arg_string(*request, "url");
    // Arguments are checked inside the task, so a missing one is also rejected from the worker.
    if (!url) return reply.reject_text(url.error());
    auto name = arg_string(*request, "fileName");
    if (!name) return reply.reject_text(name.error());
    auto r = desktop::download_file(app, *url, *name);
    answer(reply, r, [](const auto& v) { return to_json(v); });
  });
}

const std::unordered_map<std::string, Handler>& table() {
  // Built on the first call and constant afterwards; C++ makes the initialisation of a local
  // static thread-safe. Names must match exactly, including the mix of "-" and "_".
  static const std::unordered_map<std::string, Handler> t = {
      {"greet", greet},
      {"pick_file", [](App& app, Invoke&, const Responder& reply) { reply.resolve(to_json(desktop::pick_file(app))); }},
      {"save_blob",
       [](App& app, Invoke& invoke, const Responder& reply) {
         // The whole request goes to save_blob; no argument is extracted here.
         answer(reply, desktop::save_blob(app, invoke), [](const auto& v) { return to_json(v); });
       }},
      {"stop-camera",
       [](App& app, Invoke& invoke, const Responder& reply) {
         // The shared pointer keeps the state alive while the handler runs.
         auto s = state_or_reject<media::CameraState>(app, invoke, reply, "CameraState");
         if (!s) return;
         answer(reply, media::stop_camera_checked(*s));
       }},
      {"get_app_info", [](App& app, Invoke&, const Responder& reply) { reply.resolve(desktop::get_app_info(app)); }},
      {"list-cameras",
       [](App& app, Invoke&, const Responder& reply) {
         answer(reply, media::list_cameras(app), [](const auto& v) { return to_json(v); });
       }},
      {"start-camera",
       [](App& app, Invoke& invoke, const Responder& reply) {
         // State comes before arguments, so when both are missing the reply names the state.
         auto s = state_or_reject<media::CameraState>(app, invoke, reply, "CameraState");
         if (!s) return;
         ARG_OR_REJECT(index, arg_u32(invoke, "index"));
         answer(reply, media::start_camera(app, *s, *index));
       }},
      {"download_file", download},
      {"get_deep_link",
       [](App& app, Invoke&, const Responder& reply) {
         answer(reply, desktop::get_deep_link(app), [](const auto& v) { return Json(v); });
       }},
      {"stop-microphone",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::MicrophoneState>(app, invoke, reply, "MicrophoneState");
         if (!s) return;
         answer(reply, media::stop_microphone_checked(*s));
       }},
      {"get_secure_token",
       [](App&, Invoke& invoke, const Responder& reply) {
         // Arguments are extracted in order and the first failure ends the handler, so a second
         // bad argument does not cause a second reply.
         ARG_OR_REJECT(service, arg_string(invoke, "service"));
         ARG_OR_REJECT(account, arg_string(invoke, "account"));
         answer(reply, desktop::get_secure_token(*service, *account), [](const auto& v) { return to_json(v); });
       }},
      {"list-microphones", [](App&, Invoke&, const Responder& reply) { reply.resolve(to_json(media::list_microphones())); }},
      {"get-camera-frame",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::CameraState>(app, invoke, reply, "CameraState");
         if (!s) return;
         answer(reply, media::get_camera_frame(*s), [](const auto& v) { return Json(v); });
       }},
      {"start-microphone",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::MicrophoneState>(app, invoke, reply, "MicrophoneState");
         if (!s) return;
         ARG_OR_REJECT(index, arg_usize(invoke, "index"));
         answer(reply, media::start_microphone(*s, static_cast<std::size_t>(*index)), [](const auto& f) { return Json(f); });
       }},
      {"show_notification",
       [](App& app, Invoke& invoke, const Responder& reply) {
         ARG_OR_REJECT(title, arg_string(invoke, "title"));
         ARG_OR_REJECT(body, arg_string(invoke, "body"));
         answer(reply, desktop::show_notification(app, *title, *body));
       }},
      {"stop-screen-share",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::ScreenShareState>(app, invoke, reply, "ScreenShareState");
         if (!s) return;
         // No result is examined here, so with the state present the reply is null.
         screen_share::stop_screen_share(*s);
         reply.resolve(nullptr);
       }},
      {"store_secure_token",
       [](App&, Invoke& invoke, const Responder& reply) {
         ARG_OR_REJECT(service, arg_string(invoke, "service"));
         ARG_OR_REJECT(account, arg_string(invoke, "account"));
         ARG_OR_REJECT(token, arg_string(invoke, "token"));
         answer(reply, desktop::store_secure_token(*service, *account, *token));
       }},
      {"start-screen-share",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::ScreenShareState>(app, invoke, reply, "ScreenShareState");
         if (!s) return;
         answer(reply, screen_share::start_screen_share(app, *s));
       }},
      {"delete_secure_token",
       [](App&, Invoke& invoke, const Responder& reply) {
         ARG_OR_REJECT(service, arg_string(invoke, "service"));
         ARG_OR_REJECT(account, arg_string(invoke, "account"));
         answer(reply, desktop::delete_secure_token(*service, *account));
       }},
      {"get-microphone-chunk",
       [](App& app, Invoke& invoke, const Responder& reply) {
         auto s = state_or_reject<media::MicrophoneState>(app, invoke, reply, "MicrophoneState");
         if (!s) return;
         // Only a failed extraction is rejected. What arg_optional_u64 yields otherwise is handed
         // on as it is, so this handler applies no default size.
         ARG_OR_REJECT(size, arg_optional_u64(invoke, "chunkSize"));
         answer(reply, media::get_microphone_chunk(*s, *size), [](const auto& v) { return Json(v); });
       }},
  };
  return t;
}

}  // namespace

// Returns false for an unknown command without touching the reply, which leaves the answer to the
// caller. True means only that a handler was called: it may have rejected the request or, for
// download_file, may not have answered yet.
bool invoke_handler(App& app, Invoke& invoke, Responder reply) {
  const auto& t = table();
  auto it = t.find(invoke.command);
  if (it == t.end()) return false;
  it->second(app, invoke, reply);
  return true;
}

}  // namespace corvanta::lib
