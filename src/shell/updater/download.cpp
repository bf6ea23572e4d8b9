/*
 * Runs one blocking GET through libcurl and hands the body to the caller's callbacks piece by
 * piece. The scheme is checked before a curl handle exists, and the options then hold redirects to
 * the permitted schemes. A State on http_get's stack is shared with on_write; its two flags tell
 * http_get afterwards whether on_start has run and whether the caller stopped the transfer.
 */
#include "shell/updater/download.h"

#include <curl/curl.h>

#include "common/url.h"
#include "shell/http/curl_support.h"
#include "shell/http/fetch_config.h"
#include "common/user_agent.h"

namespace corvanta::shell::updater {

namespace {

struct State {
  CURL* h;
  const GetCallbacks* cb;
  bool started = false;
  bool aborted = false;
};

std::size_t on_write(char* data, std::size_t size, std::size_t n, void* p) {
  auto* s = static_cast<State*>(p);
  if (!s->started) {
    s->started = true;
    // The length is known only once headers have arrived, so it is read at the first chunk. curl
    // reports -1 when it is unknown, which is passed on as 0.
    curl_off_t len = -1;
    curl_easy_getinfo(s->h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    if (s->cb->on_start) s->cb->on_start(len > 0 ? static_cast<std::uint64_t>(len) : 0);
  }
  if (s->cb->on_data && !s->cb->on_data(data, size * n)) {
    s->aborted = true;
    // Returning fewer bytes than were offered makes curl fail the transfer; `aborted` lets
    // http_get tell this from a network error.
    return 0;
  }
  return size * n;
}

}  // namespace

Status http_get(const std::string& url, bool allow_insecure, const GetCallbacks& cb) {
  const std::string shown = shown_address(url);
  const bool https = url.rfind("https://", 0) == 0;
  const bool plain = url.rfind("http://", 0) == 0;
  if (!https && !(plain && allow_insecure)) {
    if (plain) return err("refusing to fetch an update over plain http: " + shown);
    return err("unsupported update URL: " + shown);
  }
  http::ensure_curl();
  CURL* h = curl_easy_init();
  State st{h, &cb};
  char errbuf[CURL_ERROR_SIZE] = {0};
  const char* protocols = allow_insecure ? "http,https" : "https";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // Turns a status of 400 or above into an error, so an error page never reaches on_data as
  // content.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &st);
  CURLcode rc = curl_easy_perform(h);
  // An empty body may never trigger on_write, so the start is reported here instead.
  if (rc == CURLE_OK && !st.started && cb.on_start) cb.on_start(0);
  curl_easy_cleanup(h);
  if (rc == CURLE_OK) return {};
  if (st.aborted) return err("the download was stopped");
  return err("failed to fetch " + shown + ": " + (errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc)));
}

}  // namespace corvanta::shell::updater
