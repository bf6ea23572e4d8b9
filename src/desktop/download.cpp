/*
 * Fetches an http or https address with libcurl and streams the body into a PartFile beside the
 * chosen target. The address is checked first, then the target is picked, then the transfer runs
 * on the calling thread. Two libcurl callbacks share one Transfer: the header one judges the
 * status, the body one opens the file when the first bytes come. Afterwards the file is either
 * committed or discarded, and a failure recorded by a callback outranks libcurl's own code.
 */
#include "desktop/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>

#include "common/os_error.h"
#include "common/url.h"
#include "common/utf8.h"
#include "desktop/desktop.h"
#include "desktop/dialog_host.h"
#include "desktop/file_names.h"
#include "desktop/http_status.h"
#include "desktop/part_file.h"
#include "shell/http/curl_support.h"

namespace corvanta::desktop {
namespace {

struct Transfer {
  CURL* curl = nullptr;
  PartFile* file = nullptr;
  // Set once the final response's header block has ended; it decides between the "error sending
  // request" and the body error texts.
  bool head_done = false;
  bool location_seen = false;
  std::optional<std::string> failure;  // status or file error that aborted the transfer
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  std::string_view line(data, len);
  if (line.substr(0, 5) == "HTTP/") {
    // A new status line starts the next response of a redirect chain, so a Location from an
    // earlier 302 must not make a later 300 without one look like a redirect.
    t->location_seen = false;
  } else if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0) {
    t->location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    // An interim 1xx such as 100 is skipped because another response follows; 101 is judged as
    // final and so fails the range check below.
    bool interim = code >= 100 && code < 200 && code != 101;
    bool redirect = code >= 300 && code < 400 && t->location_seen;
    if (!interim && !redirect) {
      t->head_done = true;
      // The status decides before anything touches the disk.
      if (code < 200 || code > 299) {
        t->failure = status_failure_text(code);
        // Returning fewer bytes than were given makes libcurl abort the transfer.
        return 0;
      }
    }
  }
  return len;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  t->head_done = true;
  // Opening waits for the first body bytes, so a refused connection or a 404 creates no hidden
  // file.
  if (!t->file->is_open()) {
    if (auto s = t->file->open(); !s) {
      t->failure = s.error();
      return 0;
    }
  }
  if (auto s = t->file->write(data, len); !s) {
    t->failure = s.error();
    return 0;
  }
  return len;
}

}  // namespace

std::string status_failure_text(long code) {
  const char* phrase = reason_phrase(code);
  return "Download failed (" + std::to_string(code) + " " + (phrase ? phrase : "<unknown status code>") + ")";
}

Result<std::optional<std::string>> download_with(shell::App& app, const std::string& url_text, const std::string& file_name,
                                                 const DownloadOptions& options) {
  auto url = parse_url(url_text);
  if (!url) return std::move(url).take_error();
  if (url->scheme != "http" && url->scheme != "https") return err("Download URL must use http or https");

  const std::string name = download_file_name(file_name);
  platform::DialogChoice choice = options.choose ? options.choose(name) : choose_save_location(app, name);
  if (choice.kind == platform::DialogChoice::Kind::Cancelled) return std::optional<std::string>();
  if (choice.kind == platform::DialogChoice::Kind::NotPath) return err("Picked location is not a filesystem path");

  // Error texts name the address without its query and user-info: both can carry credentials.
  const std::string shown_url = shown_address(url->href());
  shell::http::ensure_curl();
  CURL* curl = curl_easy_init();
  if (!curl) return err("builder error");
  PartFile file(choice.path);
  Transfer t;
  t.curl = curl;
  t.file = &file;
  const std::string href = url->href();
  curl_easy_setopt(curl, CURLOPT_URL, href.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  // Keeps libcurl from using signals, which do not mix with the worker threads this runs on.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // Neither the address nor a redirect may lead anywhere but http and https.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  CURLcode rc = curl_easy_perform(curl);
  long redirects = 0;
  // Must be read before the cleanup frees the handle.
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
  curl_easy_cleanup(curl);

  // A callback's abort also makes rc an error, so its recorded text is taken first: a 404 gives
  // the status text, not a body error.
  std::optional<std::string> failure = t.failure;
  if (!failure && rc != CURLE_OK) {
    std::string kind;
    if (rc == CURLE_TOO_MANY_REDIRECTS || (rc == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0))
      kind = "error following redirect";
    else if (!t.head_done) kind = "error sending request";
    else kind = "request or response body error";
    failure = kind + " for url (" + shown_url + ")";
  }
  if (!failure && !file.is_open()) {
    // An empty body still makes an (empty) file.
    if (auto s = file.open(); !s) failure = s.error();
  }
  if (!failure) {
    if (auto s = file.commit(); !s) failure = s.error();
  }
  if (failure) {
    file.discard();
    return err(*failure);
  }
  // The file keeps the chosen path's raw bytes; only the returned text has invalid UTF-8 replaced.
  return std::optional<std::string>(utf8::to_valid_lossy(choice.path));
}

Result<std::optional<std::string>> download_file(shell::App& app, const std::string& url, const std::string& file_name) {
  return download_with(app, url, file_name, DownloadOptions{});
}

}  // namespace corvanta::desktop
