#pragma once
// One request of the page's HTTP bridge: sends it with libcurl (on the calling worker thread),
// follows redirects itself so every hop is checked against the scope, hands the response head to
// whoever waits for it and streams the body through a bounded buffer.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "shell/http/body_buffer.h"
#include "shell/http/fetch_config.h"
#include "shell/ipc.h"

namespace corvanta::shell::http {

struct ResponseHead {
  int status = 0;
  std::string status_text;
  std::string url;                                           // after redirects
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-case, in arrival order
};

inline constexpr const char* kCancelled = "Request cancelled";

class Fetch {
 public:
  using HeadHandler = std::function<void(Result<ResponseHead>)>;

  Fetch(FetchConfig config, CommandScope scope) : cfg_(std::move(config)), scope_(std::move(scope)) {}

  // The head is held back a moment so that one answer can carry it with the whole body: it goes
  // once the body has ended, once kWholeBodyMax bytes wait (or the declared length is above it:
  // such a body is streamed, not carried), or kHoldHead after it arrived, whatever the framing.
  // Call before run().
  void hold_head_for_body() { hold_head_ = true; }
  static constexpr std::size_t kWholeBodyMax = 256u << 10;
  static constexpr std::chrono::milliseconds kHoldHead{5};
  // The declared length of the final response's body, once its head is known.
  std::optional<std::uint64_t> content_length() const;
  // Performs the request; returns when the body has ended, failed or was cancelled.
  void run();
  // Calls `handler` once with the response head or the failure, now or when known.
  void on_head(HeadHandler handler);
  // Stops the request or its body; waiting and later callers get `why`.
  void cancel(const std::string& why = kCancelled);

  BodyBuffer& body() { return body_; }
  bool finished() const { return finished_.load(); }

 private:
  struct Hop;
  void publish(Result<ResponseHead> head);
  static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* self);
  static std::size_t on_write(char* data, std::size_t size, std::size_t n, void* self);
  static int on_progress(void* self, long long, long long, long long, long long);
  // curl_easy_perform, on the handle's own multi handle so the wait can end when a held head is due.
  int perform(void* easy, void* multi);

  FetchConfig cfg_;
  CommandScope scope_;
  BodyBuffer body_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::mutex m_;
  std::optional<Result<ResponseHead>> head_;
  HeadHandler waiting_;
  Hop* hop_ = nullptr;       // current hop, touched by the transfer thread only
  std::string current_url_;  // likewise
  bool hold_head_ = false;
  bool head_only_ = false;                 // the current hop asks for the head alone (transfer thread)
  std::optional<ResponseHead> held_head_;  // the final hop's head, not yet handed over (transfer thread)
  std::chrono::steady_clock::time_point held_since_;
  std::optional<std::uint64_t> content_length_;  // written before the head is published
  std::uint64_t received_ = 0;
  void release_head();
};

// Checks a URL the page (or a redirect) wants to reach: http/https only, allowed by the scope.
Status check_target(const CommandScope& scope, const std::string& url);

}  // namespace corvanta::shell::http
