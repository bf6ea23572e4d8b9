#pragma once
// HTTP GET for the updater (feed and package): https only unless plain http is allowed for local
// development, redirects limited to the same schemes, the host's user agent, a 30 s connect limit.
#include <cstdint>
#include <functional>
#include <string>

#include "common/result.h"

namespace corvanta::shell::updater {

struct GetCallbacks {
  // Called once before the first data (content length 0 when unknown).
  std::function<void(std::uint64_t content_length)> on_start;
  // Each piece of the body; returning false aborts.
  std::function<bool(const char* data, std::size_t n)> on_data;
};

Status http_get(const std::string& url, bool allow_insecure, const GetCallbacks& cb);

}  // namespace corvanta::shell::updater
