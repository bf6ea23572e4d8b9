/*
 * Turns an asynchronous invocation into a blocking HTTP answer: handle() checks the request,
 * dispatches it with a sink and waits until the sink is filled or the endpoint closes. admit() can
 * run earlier on the head alone and runs again inside handle(), so both refuse on the same
 * grounds. A command that fails still answers with status 200 and ok false.
 */
#include "shell/bridge/raw_endpoint.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/base64.h"
#include "common/percent.h"
#include "shell/bridge/bridge_script.h"

namespace corvanta::shell::bridge {

namespace {

shell::RawResponse json_response(int status, const Json& body) {
  shell::RawResponse r;
  r.status = status;
  r.content_type = "application/json";
  // Invalid UTF-8 in a string is replaced; the library's default would throw here.
  r.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return r;
}

// Carries one answer from the thread that replies to the server thread that waits. It is shared
// with the Responder, so an answer that comes after wait() gave up still finds a live object.
class WaitingSink : public ReplySink {
 public:
  void resolve(Json value) override { set(Json{{"ok", true}, {"value", std::move(value)}}); }
  void resolve_bytes(std::string bytes) override { set(Json{{"ok", true}, {"bytes", base64_encode(bytes)}}); }
  void reject(Json error) override { set(Json{{"ok", false}, {"value", std::move(error)}}); }
  // Waits for the answer; gives up (false) when `stop` is raised.
  bool wait(const std::atomic<bool>& stop, Json& out) {
    std::unique_lock l(m_);
    while (!done_) {
      if (stop.load()) return false;
      // close() does not notify this condition, so the wait wakes every 250 ms to look at `stop`.
      cv_.wait_for(l, std::chrono::milliseconds(250));
    }
    out = answer_;
    return true;
  }

 private:
  void set(Json answer) {
    std::lock_guard l(m_);
    answer_ = std::move(answer);
    done_ = true;
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  Json answer_;
};

}  // namespace

// Differences are gathered over the whole length instead of stopping at the first one. Two empty
// strings do not match.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::optional<shell::RawResponse> RawEndpoint::admit(const shell::RawRequest& request) const {
  if (closed_) return json_response(503, Json{{"ok", false}, {"value", "The application is closing"}});
  auto secret = request.headers.find(kSecretHeader);
  if (secret == request.headers.end() || !same_secret(secret->second, secret_))
    return json_response(403, Json{{"ok", false}, {"value", "Forbidden"}});
  const std::string prefix = kRawPathPrefix;
  // The bare prefix is refused too, since it names no command.
  if (request.path.compare(0, prefix.size(), prefix) != 0 || request.path.size() == prefix.size())
    return json_response(404, Json{{"ok", false}, {"value", "Not found"}});
  if (request.method != "POST") return json_response(405, Json{{"ok", false}, {"value", "Method not allowed"}});
  return std::nullopt;
}

shell::RawResponse RawEndpoint::handle(shell::RawRequest request) {
  if (auto refused = admit(request)) return std::move(*refused);
  const std::string prefix = kRawPathPrefix;

  Invoke invoke;
  std::string name = request.path.substr(prefix.size());
  invoke.command = name.find('%') == std::string::npos ? name : percent_decode(name);
  invoke.body.raw = true;
  invoke.body.bytes = std::move(request.body);
  invoke.body.file = std::move(request.body_file);
  // The secret stays here and is not passed on among the invocation's headers.
  for (auto& [k, v] : request.headers)
    if (k != kSecretHeader) invoke.headers[k] = v;
  // The address comes from the endpoint's own origin, not from anything the request says.
  invoke.page_url = origin_ + "/";
  auto sink = std::make_shared<WaitingSink>();
  dispatch_(std::move(invoke), Responder(sink));
  Json answer;
  if (!sink->wait(closed_, answer)) return json_response(503, Json{{"ok", false}, {"value", "The application is closing"}});
  return json_response(200, answer);
}

bool RawEndpoint::proven(const shell::RawRequest& head) const {
  auto secret = head.headers.find(kSecretHeader);
  return !closed_ && secret != head.headers.end() && same_secret(secret->second, secret_);
}

void RawEndpoint::close() { closed_ = true; }

}  // namespace corvanta::shell::bridge
