// libcurl, and the TLS, Kerberos, LDAP, SSH and RTMP libraries it brings with it, is loaded on the
// first HTTP request rather than when the program starts: start-up and an idle host pay for none
// of it. These definitions stand in for the library's functions the host calls and forward to the
// library once it is loaded; without it, handles cannot be made and every request fails.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

#include "platform/linux/lazy_library.h"

namespace {

void* curl_library() {
  static void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

}  // namespace

using corvanta::platform::lazy::required;

// Only the calls that make handles (or need none) check for a missing library: every other call
// takes a handle one of them made.
#define CORVANTA_CURL(name) CORVANTA_FORWARD(curl_library, name)

extern "C" {

CURLcode curl_global_init(long flags) {
  CORVANTA_CURL(curl_global_init);
  return forward ? forward(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  CORVANTA_CURL(curl_easy_init);
  return forward ? forward() : nullptr;
}

CURLSH* curl_share_init(void) {
  CORVANTA_CURL(curl_share_init);
  return forward ? forward() : nullptr;
}

CURLU* curl_url(void) {
  CORVANTA_CURL(curl_url);
  return forward ? forward() : nullptr;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
  CORVANTA_CURL(curl_slist_append);
  return forward ? forward(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
  CORVANTA_CURL(curl_slist_free_all);
  if (forward) forward(list);
}

const char* curl_easy_strerror(CURLcode code) {
  CORVANTA_CURL(curl_easy_strerror);
  return forward ? forward(code) : "the HTTP library (libcurl) could not be loaded";
}

void curl_free(void* p) {
  CORVANTA_CURL(curl_free);
  if (forward) forward(p);
}

void curl_easy_cleanup(CURL* curl) {
  CORVANTA_CURL(curl_easy_cleanup);
  required(forward)(curl);
}

void curl_easy_reset(CURL* curl) {
  CORVANTA_CURL(curl_easy_reset);
  required(forward)(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
  CORVANTA_CURL(curl_easy_perform);
  return required(forward)(curl);
}

CURLM* curl_multi_init(void) {
  CORVANTA_CURL(curl_multi_init);
  return forward ? forward() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  CORVANTA_CURL(curl_multi_cleanup);
  return required(forward)(multi);
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  CORVANTA_CURL(curl_multi_add_handle);
  return required(forward)(multi, curl);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  CORVANTA_CURL(curl_multi_remove_handle);
  return required(forward)(multi, curl);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  CORVANTA_CURL(curl_multi_perform);
  return required(forward)(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int n, int timeout_ms, int* ready) {
  CORVANTA_CURL(curl_multi_poll);
  return required(forward)(multi, extra, n, timeout_ms, ready);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  CORVANTA_CURL(curl_multi_info_read);
  return required(forward)(multi, left);
}

const char* curl_multi_strerror(CURLMcode code) {
  CORVANTA_CURL(curl_multi_strerror);
  return required(forward)(code);
}

void curl_url_cleanup(CURLU* url) {
  CORVANTA_CURL(curl_url_cleanup);
  required(forward)(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags) {
  CORVANTA_CURL(curl_url_get);
  return required(forward)(url, part, out, flags);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  CORVANTA_CURL(curl_url_set);
  return required(forward)(url, part, content, flags);
}

// The variadic calls take exactly one value after the option, of the type the option's number
// range gives (libcurl's own convention).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  CORVANTA_CURL(curl_easy_setopt);
  auto f = required(forward);
  va_list ap;
  va_start(ap, option);
  CURLcode r;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    r = f(curl, option, va_arg(ap, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    r = f(curl, option, va_arg(ap, curl_off_t));
  } else {
    // Data and function pointers travel alike on this platform.
    r = f(curl, option, va_arg(ap, void*));
  }
  va_end(ap);
  return r;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  CORVANTA_CURL(curl_easy_getinfo);
  auto f = required(forward);
  va_list ap;
  va_start(ap, info);
  CURLcode r = f(curl, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  CORVANTA_CURL(curl_share_setopt);
  auto f = required(forward);
  va_list ap;
  va_start(ap, option);
  CURLSHcode r = option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE ? f(share, option, va_arg(ap, int))
                                                                          : f(share, option, va_arg(ap, void*));
  va_end(ap);
  return r;
}

}  // extern "C"
