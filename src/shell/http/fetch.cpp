/*
 * Runs one HTTP request as a chain of hops, each a separate libcurl transfer on the thread that
 * calls run(). The header callback collects a hop's head and decides whether it is a redirect to
 * follow or the final answer; the write callback then pushes the final body into the bounded
 * buffer. A head is published once, either directly or after being held so the body can catch up.
 * Other threads meet the transfer through the mutex-guarded head, the body buffer and the atomic
 * flags, while the hop and held-head state belong to the transfer thread.
 */
#include "shell/http/fetch.h"

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/ascii.h"
#include "common/url.h"
#include "shell/http/curl_support.h"
#include "shell/url_pattern.h"

#include "common/user_agent.h"

namespace corvanta::shell::http {

// Header state of a single hop; it lives on run()'s stack, and hop_ points to it only while that
// hop is in progress.
struct Fetch::Hop {
  int status = 0;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;
  bool redirecting = false;
  std::string location;
  bool published = false;
};

namespace {

bool is_redirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Only the stored name is lowered, so `names` must be given in lower case.
void drop_headers(std::vector<std::pair<std::string, std::string>>& h, std::initializer_list<const char*> names) {
  h.erase(std::remove_if(h.begin(), h.end(),
                         [&](const auto& kv) {
                           auto n = ascii_lower(kv.first);
                           for (const char* x : names)
                             if (n == x) return true;
                           return false;
                         }),
          h.end());
}

// A request body read from its file by offset (each hop starts again at 0).
struct FileReader {
  // Borrowed from the BodyFile, which run() keeps alive during the transfer.
  int fd;
  std::uint64_t off;
  static std::size_t read(char* out, std::size_t size, std::size_t n, void* p) {
    auto* r = static_cast<FileReader*>(p);
    for (;;) {
      // pread leaves the descriptor's own position alone, so the offset here is the whole read
      // state. A result of 0 at the end of the file tells libcurl the upload is complete.
      const ssize_t got = ::pread(r->fd, out, size * n, static_cast<off_t>(r->off));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return CURL_READFUNC_ABORT;
      r->off += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
  }
  // libcurl calls this to rewind when it has to send the body again, for example after a reused
  // connection turns out to be dead.
  static int seek(void* p, curl_off_t offset, int origin) {
    if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
    static_cast<FileReader*>(p)->off = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
  }
};

}  // namespace

Status check_target(const CommandScope& scope, const std::string& url) {
  auto parts = parse_url_parts(url);
  if (!parts) return err("invalid url: " + shown_address(url));
  if (parts->scheme != "http" && parts->scheme != "https")
    return err("url scheme not supported: " + parts->scheme + " (only http and https)");
  if (!scope_allows(scope, url)) return err("url not allowed on the configured scope: " + shown_address(url));
  return {};
}

void Fetch::publish(Result<ResponseHead> head) {
  HeadHandler handler;
  {
    std::lock_guard l(m_);
    // The first result stays, so a cancel after the head, or a failure after a cancel, changes
    // nothing here.
    if (head_) return;
    head_ = std::move(head);
    handler = std::move(waiting_);
    waiting_ = nullptr;
  }
  // Called without the lock, so the handler may use this object; head_ is not written again once
  // set.
  if (handler) handler(*head_);
}

void Fetch::on_head(HeadHandler handler) {
  {
    std::lock_guard l(m_);
    if (!head_) {
      waiting_ = std::move(handler);
      return;
    }
  }
  handler(*head_);
}

void Fetch::cancel(const std::string& why) {
  // The flag is set before the body is cancelled, so a transfer stopped by the failing push is
  // already seen as cancelled in run().
  cancelled_ = true;
  body_.cancel(why);
  publish(err(why));
}

// libcurl calls this once per header line: a status line opens a block, name and value lines fill
// it, and a blank line closes it. Returning anything but the full length would abort the transfer.
std::size_t Fetch::on_header(char* data, std::size_t size, std::size_t n, void* p) {
  auto* self = static_cast<Fetch*>(p);
  Hop& hop = *self->hop_;
  const std::size_t len = size * n;
  if (hop.published) return len;  // trailers
  std::string line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    // An interim response such as 103 has its own block, whose headers must not leak into the
    // final one.
    hop.headers.clear();
    hop.reason.clear();
    auto sp = line.find(' ');
    // For "HTTP/1.1 404 Not Found" the first space is at 8 and the second at 12, giving 404 and
    // "Not Found". HTTP/2 sends no phrase, so the reason stays empty.
    hop.status = sp == std::string::npos ? 0 : static_cast<int>(std::strtol(line.c_str() + sp + 1, nullptr, 10));
    auto sp2 = sp == std::string::npos ? std::string::npos : line.find(' ', sp + 1);
    if (sp2 != std::string::npos) hop.reason = trim(std::string_view(line).substr(sp2 + 1), " \t\r\n");
    return len;
  }
  if (trim(line, " \t\r\n").empty()) {
    if (hop.status >= 100 && hop.status < 200) return len;  // interim response; the real one follows
    const auto limit = self->cfg_.max_redirections.value_or(kDefaultMaxRedirections);
    // With a limit of 0, or without a Location, the redirect itself is delivered as the final
    // response.
    if (is_redirect(hop.status) && !hop.location.empty() && limit > 0) {
      hop.redirecting = true;
      return len;
    }
    hop.published = true;
    ResponseHead head;
    head.status = hop.status;
    head.status_text = reason_phrase(hop.status, hop.reason);
    head.url = self->current_url_;
    head.headers = hop.headers;
    if (self->hold_head_) {
      // The answer to HEAD declares the length of a body it does not carry.
      for (const auto& [k, v] : head.headers) {
        if (k != "content-length" || self->head_only_) continue;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        // The value counts only if digits were found and nothing follows them; "12, 12" leaves the
        // length unknown.
        if (end != v.c_str() && *end == '\0') self->content_length_ = n;
      }
      self->held_head_ = std::move(head);
      self->held_since_ = std::chrono::steady_clock::now();
      // Too long to come whole: the page is told at once and reads it as a stream.
      if (self->content_length_ && *self->content_length_ > kWholeBodyMax) self->release_head();
      return len;
    }
    self->publish(std::move(head));
    return len;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos) return len;
  auto name = ascii_lower(trim(std::string_view(line).substr(0, colon), " \t\r\n"));
  auto value = std::string(trim(std::string_view(line).substr(colon + 1), " \t\r\n"));
  if (name == "location") hop.location = value;
  hop.headers.emplace_back(std::move(name), std::move(value));
  return len;
}

std::size_t Fetch::on_write(char* data, std::size_t size, std::size_t n, void* p) {
  auto* self = static_cast<Fetch*>(p);
  const std::size_t len = size * n;
  // Reporting the bytes as consumed lets the redirect's transfer finish normally, which leaves its
  // connection reusable.
  if (!self->hop_->published) return len;  // body of a redirect
  // push may block here while the buffer is full, which slows the download to the reader's pace.
  // Returning 0 makes libcurl fail the transfer with a write error.
  if (!self->body_.push(data, len)) return 0;
  self->received_ += len;
  if (self->held_head_) {
    // The whole body is here: it ends now, so the answer that carries it can say so.
    if (self->content_length_ && self->received_ >= *self->content_length_) {
      // The end must be recorded before the head goes out, or the handler would find the bytes
      // without the end. The finish in run() is then ignored.
      self->body_.finish();
      self->release_head();
    } else if (self->body_.buffered() >= kWholeBodyMax) {
      self->release_head();
    }
  }
  return len;
}

int Fetch::on_progress(void* p, long long, long long, long long, long long) {
  auto* self = static_cast<Fetch*>(p);
  // A nonzero return makes libcurl abort the transfer.
  return self->cancelled_.load() ? 1 : 0;
}

std::optional<std::uint64_t> Fetch::content_length() const { return content_length_; }

int Fetch::perform(void* easy, void* multi) {
  CURL* h = easy;
  CURLM* m = multi;
  // Without a usable multi handle the plain blocking call does the transfer, and the timed release
  // of a held head does not apply.
  if (!m || curl_multi_add_handle(m, h) != CURLM_OK) return curl_easy_perform(h);
  CURLcode rc = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(m, &running) != CURLM_OK) {
      rc = CURLE_OUT_OF_MEMORY;
      break;
    }
    // The multi handle drives just this transfer, so zero running means it is over and its result
    // waits in the message queue.
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(m, &left))
        if (msg->msg == CURLMSG_DONE) rc = msg->data.result;
      break;
    }
    // A held head must not wait on a quiet server: the wait ends when it is due. Otherwise once a
    // second, as curl_easy_perform waits, so a cancel is seen.
    int wait_ms = 1000;
    if (held_head_) {
      const auto due = held_since_ + kHoldHead - std::chrono::steady_clock::now();
      // Rounded up, so 0.4 ms left waits 1 ms instead of counting as due; an overdue head gives 0
      // and is released at once.
      wait_ms = static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(due).count()));
      if (wait_ms == 0) {
        release_head();
        continue;
      }
    }
    if (curl_multi_poll(m, nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
      rc = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (cancelled_) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
  }
  // Needed on every way out of the loop: a handle still attached could not be added again when it
  // is reused.
  curl_multi_remove_handle(m, h);
  return rc;
}

// Requires a held head. It is cleared before publishing, so the later release points see that it
// has gone.
void Fetch::release_head() {
  auto head = std::move(*held_head_);
  held_head_.reset();
  publish(std::move(head));
}

void Fetch::run() {
  ensure_curl();
  // Method, body and headers are working copies, because a redirect may change them for the
  // following hops.
  std::string method = cfg_.method;
  std::optional<std::string> body = std::move(cfg_.body);
  std::shared_ptr<const BodyFile> body_file = cfg_.body_file;
  auto headers = cfg_.headers;
  current_url_ = cfg_.url;
  const auto limit = cfg_.max_redirections.value_or(kDefaultMaxRedirections);
  std::uint32_t followed = 0;

  for (;;) {
    Hop hop;
    hop_ = &hop;
    // Returned to the idle pool at the end of each turn, so the next hop can pick it up with its
    // connections still open.
    EasyHandle handle;
    CURL* h = handle.get();
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* list = nullptr;
    // "Name;" is libcurl's form for a header sent with an empty value; "Name:" would remove the
    // header instead.
    for (const auto& [k, v] : headers) list = curl_slist_append(list, (v.empty() ? k + ";" : k + ": " + v).c_str());
    // Suppresses "Expect: 100-continue", which could delay an upload while libcurl waits for the
    // server's go-ahead.
    list = curl_slist_append(list, "Expect:");

    curl_easy_setopt(h, CURLOPT_URL, current_url_.c_str());
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    // A User-Agent the page gave in its headers replaces this one.
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Fetch::on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Fetch::on_write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    // Progress reporting is off by default, and on_progress would then not be called.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Fetch::on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    if (cfg_.connect_timeout_ms) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(*cfg_.connect_timeout_ms));
    head_only_ = method == "HEAD";
    if (head_only_) {
      // Naming HEAD through CUSTOMREQUEST would leave libcurl waiting for a body that does not
      // come.
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || body || body_file) {
      // The body options below make libcurl send a POST; this puts the real method, such as PUT,
      // on the request line.
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    FileReader file_reader{body_file ? body_file->fd() : -1, 0};
    if (body_file) {
      // Read from the file as the request goes out: a large body is never held in memory.
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_file->size()));
      curl_easy_setopt(h, CURLOPT_READFUNCTION, &FileReader::read);
      curl_easy_setopt(h, CURLOPT_READDATA, &file_reader);
      curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &FileReader::seek);
      curl_easy_setopt(h, CURLOPT_SEEKDATA, &file_reader);
    } else if (body || method == "POST" || method == "PUT" || method == "PATCH") {
      const std::string& b = body ? *body : std::string();
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(b.size()));
      // libcurl keeps this pointer without copying, so `body` must stay unchanged until the
      // transfer returns. The size set above lets the data contain NUL bytes.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body ? body->data() : "");
    }

    CURLcode rc = cancelled_ || !h ? CURLE_ABORTED_BY_CALLBACK : static_cast<CURLcode>(perform(h, handle.multi()));
    if (h) curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);  // the list goes before the handle is reused
    curl_slist_free_all(list);
    hop_ = nullptr;

    std::optional<std::string> failure;
    if (cancelled_) {
      failure = kCancelled;
    } else if (rc != CURLE_OK) {
      failure = std::string(curl_easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : "");
    }
    // Once the head is out, a failure can reach the page only through the body. An error the
    // buffer already holds, such as a cancel reason, takes precedence over this one.
    if (hop.published || failure) {
      if (!hop.published) publish(err(*failure));
      body_.finish(failure);
      if (held_head_) release_head();  // after the end, so its answer carries the end too
      finished_ = true;
      return;
    }
    if (!hop.redirecting) {  // an answer without a header block (should not happen)
      publish(err("the server sent no response"));
      body_.finish(std::string("the server sent no response"));
      finished_ = true;
      return;
    }

    // Follow the redirect ourselves so each hop passes the same checks as the first URL.
    auto next = resolve_location(current_url_, hop.location);
    Status allowed = next ? check_target(scope_, *next) : Status(err(next.error()));
    // With a limit of 2, two redirects are followed and the third makes the count 3 and is
    // refused.
    if (allowed && ++followed > limit) allowed = err("too many redirects");
    if (!allowed) {
      publish(err("redirect refused: " + allowed.error()));
      body_.finish(allowed.error());
      finished_ = true;
      return;
    }
    // A 303 turns everything but HEAD into GET, while 301 and 302 do so only for POST. Other
    // cases, including 307 and 308, repeat the method and body.
    if (hop.status == 303 ? method != "HEAD" : ((hop.status == 301 || hop.status == 302) && method == "POST")) {
      method = "GET";
      body.reset();
      body_file.reset();
      drop_headers(headers, {"content-type", "content-encoding", "content-language", "content-location"});
    }
    // The headers are removed from the working copy, so they stay off even if a later hop returns
    // to the first origin.
    if (url_origin(*next) != url_origin(current_url_))
      drop_headers(headers, {"authorization", "cookie", "proxy-authorization"});
    // Base for resolving the next Location, and the URL reported in the final head.
    current_url_ = *next;
  }
}

}  // namespace corvanta::shell::http
