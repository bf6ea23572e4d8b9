#include "shell/http/curl_support.h"

#include <curl/curl.h>

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace corvanta::shell::http {

void ensure_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_share_locks;

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_share_locks[data].lock(); }
void share_unlock(CURL*, curl_lock_data data, void*) { g_share_locks[data].unlock(); }

}  // namespace

CURLSH* shared_connections() {
  // DNS answers and TLS sessions only: libcurl's shared connection cache is not safe across
  // threads (transfers on the worker pool then hang or trip over each other). Live connections
  // are kept per easy handle instead, by reusing handles (EasyHandle).
  static CURLSH* share = [] {
    ensure_curl();
    CURLSH* s = curl_share_init();
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, share_lock);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, share_unlock);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return s;
  }();
  return share;
}

namespace {

// Idle easy handles; each keeps its own live connections for the next transfer that takes it.
// Never destroyed: a transfer on a worker thread may still hand its handle back while the process
// runs its exit-time destructors, and the handles stay reachable (not leaks) until the end.
constexpr std::size_t kIdleHandles = 8;
struct Idle {
  CURL* easy;
  CURLM* multi;
};
std::mutex& g_idle_m = *new std::mutex;
std::vector<Idle>& g_idle = *new std::vector<Idle>;

}  // namespace

EasyHandle::EasyHandle() {
  ensure_curl();
  {
    std::lock_guard l(g_idle_m);
    if (!g_idle.empty()) {
      h_ = g_idle.back().easy;
      m_ = g_idle.back().multi;
      g_idle.pop_back();
    }
  }
  if (h_) curl_easy_reset(h_);  // options go, connections stay
  else h_ = curl_easy_init();
  if (h_) curl_easy_setopt(h_, CURLOPT_SHARE, shared_connections());
}

EasyHandle::~EasyHandle() {
  if (!h_) return;
  {
    std::lock_guard l(g_idle_m);
    if (g_idle.size() < kIdleHandles) {
      g_idle.push_back({h_, m_});
      return;
    }
  }
  curl_easy_cleanup(h_);
  if (m_) curl_multi_cleanup(m_);
}

CURLM* EasyHandle::multi() {
  if (!m_ && h_) m_ = curl_multi_init();
  return m_;
}

std::string reason_phrase(int status, const std::string& fallback) {
  static const std::map<int, const char*> kPhrases = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {507, "Insufficient Storage"},
      {511, "Network Authentication Required"},
  };
  auto it = kPhrases.find(status);
  return it == kPhrases.end() ? fallback : it->second;
}

Result<std::string> resolve_location(const std::string& base, const std::string& location) {
  CURLU* u = curl_url();
  std::string out;
  bool ok = curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
            curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  char* full = nullptr;
  if (ok && curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) out = full;
  curl_free(full);
  curl_url_cleanup(u);
  if (out.empty()) return err("invalid redirect location");
  return out;
}

}  // namespace corvanta::shell::http
