#pragma once
// What every libcurl user in the host shares: one-time initialisation, the DNS and TLS-session
// share, reusable easy handles, reason phrases and redirect resolution.
#include <string>

#include "common/result.h"

typedef void CURL;
typedef void CURLSH;
typedef void CURLM;

namespace corvanta::shell::http {

// Initialises libcurl once per process (every libcurl user in the host goes through here).
void ensure_curl();
// A share handle (DNS answers, TLS sessions) safe to use from any thread.
CURLSH* shared_connections();

// An easy handle for one transfer on one thread, attached to shared_connections(). Handles are
// reused (reset, their live connections kept), so keep-alive works without a shared connection
// cache. A transfer that drives the handle itself does so through its own multi handle, which keeps
// those connections the way curl_easy_perform's does.
class EasyHandle {
 public:
  EasyHandle();
  ~EasyHandle();
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
  CURL* get() const { return h_; }
  // Made on first use and kept with the handle; null when libcurl could not make one.
  CURLM* multi();
  explicit operator bool() const { return h_ != nullptr; }

 private:
  CURL* h_ = nullptr;
  CURLM* m_ = nullptr;
};

// The standard reason phrase of `status`, or `fallback` for codes without one.
std::string reason_phrase(int status, const std::string& fallback);

// Resolves a Location header against the URL that answered with it.
Result<std::string> resolve_location(const std::string& base, const std::string& location);

}  // namespace corvanta::shell::http
