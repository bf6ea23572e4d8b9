#pragma once
// The DevTools protocol connection over the browser's pipe. A reader thread splits the incoming
// stream into messages; events and answers to callback-style calls are handed in arrival order to
// the `deliver` function (the shell runs them on the main thread); blocking calls are answered
// directly on the reader thread, so they work from any thread, the main one included.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "shell/browser/cdp_frame.h"

namespace corvanta::shell::browser {

using Json = nlohmann::ordered_json;

// An answer: the "result" object, or the protocol's error message.
using CdpAnswer = Result<Json>;
using CdpCallback = std::function<void(CdpAnswer)>;

class CdpPipe {
 public:
  struct Handlers {
    std::function<void(std::function<void()>)> deliver;  // runs work in arrival order
    std::function<void(const Json& message)> event;      // {method, params, sessionId?}
    std::function<void()> closed;                        // the browser closed its end
    // The default GLib main loop (the thread that `deliver` runs work on) reads the pipe itself
    // whenever it is free: a message then reaches its handler without a hop between threads. The
    // reader thread still reads when the loop is busy or blocked, so blocking calls never wait for
    // it. Work reaches `deliver` in arrival order either way.
    bool loop_reads = false;
    std::function<void()> drained;  // after a run of delivered work on the loop (optional)
  };

  CdpPipe(int write_fd, int read_fd, Handlers handlers);
  ~CdpPipe();  // stops the reader, closes both fds
  CdpPipe(const CdpPipe&) = delete;
  CdpPipe& operator=(const CdpPipe&) = delete;

  void start();

  // Sends a command; `done` (optional) is delivered with its answer. Thread-safe.
  void send(const std::string& method, Json params = Json::object(), const std::string& session = {}, CdpCallback done = {});
  // Sends a command whose parameters are already JSON text (an object); its answer is dropped.
  // For the hot path into the page, where building a JSON tree would only be thrown away.
  void send_raw(const std::string& method, const std::string& params_json, const std::string& session = {});
  // Sends a command and waits up to `timeout_ms` for its answer. Thread-safe.
  CdpAnswer call(const std::string& method, Json params = Json::object(), const std::string& session = {},
                 int timeout_ms = 10000);

  bool is_open() const { return open_.load(); }

 private:
  struct Waiter;
  std::int64_t next_id() { return ++id_; }
  bool write_message(const Json& message);
  bool write_frame(const std::string& frame);
  bool wanted_answer(std::string_view text);
  void reader();
  void handle(const std::string& text);
  void fail_all(const std::string& why);

  struct Fifo;
  void queue(std::function<void()> work);
  int read_available();  // 1 read something, 0 nothing waiting, -1 end of stream or error
  static int on_readable(int fd, unsigned condition, void* self);

  int wfd_, rfd_;
  Handlers h_;
  std::shared_ptr<Fifo> fifo_;
  std::mutex read_m_;
  FrameDecoder dec_;
  std::atomic<unsigned> source_{0};
  std::atomic<std::int64_t> id_{0};
  std::atomic<bool> open_{true};
  std::mutex write_m_;
  std::mutex pending_m_;
  std::map<std::int64_t, CdpCallback> callbacks_;
  std::map<std::int64_t, std::shared_ptr<Waiter>> waiters_;
  std::thread reader_;
  int stop_pipe_[2] = {-1, -1};
};

}  // namespace corvanta::shell::browser
