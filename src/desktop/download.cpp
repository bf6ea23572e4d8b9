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
#include "shell/http/curl_support.h"

namespace corvanta::desktop {
namespace {

// The partially received body: a hidden file beside the target.
class PartFile {
 public:
  explicit PartFile(std::string target) : target_(std::move(target)) {}
  ~PartFile() { discard(); }

  bool is_open() const { return fd_ >= 0; }

  Status open() {
    // Keep the error the target itself would give (access denied on a read-only file).
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
      return err(last_os_error_text());
    size_t slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
      path_ = dir + "/." + base + "." + std::to_string(rd() % 1000000) + ".part";
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return {};
      if (errno != EEXIST) break;
    }
    std::string text = last_os_error_text();
    path_.clear();
    return err(text);
  }

  Status write(const char* data, size_t len) {
    while (len > 0) {
      ssize_t n = ::write(fd_, data, len);
      if (n < 0) {
        if (errno == EINTR) continue;
        return err(last_os_error_text());
      }
      if (n == 0) return err("write zero");
      data += n;
      len -= size_t(n);
    }
    return {};
  }

  // Closes the file and moves it over the target.
  Status commit() {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return err(last_os_error_text());
    if (::rename(path_.c_str(), target_.c_str()) != 0) return err(last_os_error_text());
    path_.clear();
    return {};
  }

  void discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
  }

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
};

struct Transfer {
  CURL* curl = nullptr;
  PartFile* file = nullptr;
  bool head_done = false;
  bool location_seen = false;
  std::optional<std::string> failure;  // status or file error that aborted the transfer
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  std::string_view line(data, len);
  if (line.substr(0, 5) == "HTTP/") {
    t->location_seen = false;
  } else if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0) {
    t->location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    bool interim = code >= 100 && code < 200 && code != 101;
    bool redirect = code >= 300 && code < 400 && t->location_seen;
    if (!interim && !redirect) {
      t->head_done = true;
      // The status decides before anything touches the disk.
      if (code < 200 || code > 299) {
        t->failure = status_failure_text(code);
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

Result<std::optional<std::string>> download_with(shell::App& app, const std::string& url_text,
                                                 const std::string& file_name, const DownloadOptions& options) {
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
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
  curl_easy_cleanup(curl);

  std::optional<std::string> failure = t.failure;
  if (!failure && rc != CURLE_OK) {
    std::string kind;
    if (rc == CURLE_TOO_MANY_REDIRECTS || (rc == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0))
      kind = "error following redirect";
    else if (!t.head_done)
      kind = "error sending request";
    else
      kind = "request or response body error";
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
  return std::optional<std::string>(utf8::to_valid_lossy(choice.path));
}

Result<std::optional<std::string>> download_file(shell::App& app, const std::string& url, const std::string& file_name) {
  return download_with(app, url, file_name, DownloadOptions{});
}

}  // namespace corvanta::desktop
