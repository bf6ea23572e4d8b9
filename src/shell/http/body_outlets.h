#pragma once
// Large response bodies of the HTTP bridge, handed to the page as one loopback response rather
// than chunk by chunk in command replies. Each is named by a one-time, unguessable token bound to
// its request: the first GET with the run's secret takes it, and then the token is gone.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/asset_hooks.h"
#include "shell/http/fetch.h"

namespace corvanta::shell::http {

class BodyOutlets {
 public:
  // A token for the rest of `fetch`'s body; `sent` runs once it has gone out whole.
  std::string add(const std::shared_ptr<Fetch>& fetch, std::function<void()> sent);
  // The body `token` names, once; nothing for an unknown, taken or expired token.
  std::optional<StreamedBody> take(const std::string& token);

  // A token not taken within this long is dropped (the page went away).
  static constexpr std::chrono::seconds kUnclaimed{60};

 private:
  struct Entry {
    std::weak_ptr<Fetch> fetch;
    std::function<void()> sent;
    std::chrono::steady_clock::time_point added;
  };
  std::mutex m_;
  std::map<std::string, Entry> entries_;
};

// The process's outlets: the HTTP bridge adds, the asset server's body route takes.
BodyOutlets& body_outlets();

}  // namespace corvanta::shell::http
