#pragma once
// The raw-body command endpoint on the asset server: the bridge posts bytes to "/__ipc/<command>"
// with the run's secret; the request becomes an invocation with a raw body and the answer goes
// back as JSON {ok, value} ({ok, bytes} for a byte answer).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "shell/asset_hooks.h"
#include "shell/ipc.h"

namespace corvanta::shell::bridge {

class RawEndpoint {
 public:
  // `dispatch` runs the invocation (it moves it to the main thread itself); it is called on the
  // server's thread, which then waits for the answer.
  RawEndpoint(std::string secret, std::string app_origin, std::function<void(Invoke, Responder)> dispatch)
      : secret_(std::move(secret)), origin_(std::move(app_origin)), dispatch_(std::move(dispatch)) {}

  // Refuses, from the head alone, what handle() would refuse: the server then reads no body.
  std::optional<shell::RawResponse> admit(const shell::RawRequest& head) const;
  shell::RawResponse handle(shell::RawRequest request);
  // A request carrying the run's secret while the endpoint is open.
  bool proven(const shell::RawRequest& head) const;
  // From now on every request is refused and waiting ones are answered.
  void close();

 private:
  struct Waiting;
  std::string secret_;
  std::string origin_;
  std::function<void(Invoke, Responder)> dispatch_;
  std::atomic<bool> closed_{false};
};

// Constant-time comparison of two secrets.
bool same_secret(const std::string& a, const std::string& b);

}  // namespace corvanta::shell::bridge
