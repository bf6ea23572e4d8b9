#pragma once
// The unread part of one response body, between the transfer (writer) and the page's reads.
// The writer blocks once `high_water` bytes wait unread, so a large body never sits in memory;
// a read that finds nothing waits (without holding a thread) until data, the end or an error.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace corvanta::shell::http {

struct BodyRead {
  std::string bytes;  // a chunk (may be empty only together with `end` or `error`)
  bool end = false;   // no more data will come
  std::optional<std::string> error;
};

class BodyBuffer {
 public:
  using Reader = std::function<void(BodyRead)>;

  explicit BodyBuffer(std::size_t high_water = 4u << 20, std::size_t max_chunk = 1u << 20)
      : high_water_(high_water), max_chunk_(max_chunk) {}

  // Appends data; waits while the buffer is full. Returns false when the body was cancelled or
  // nobody read for `stall` (the transfer should then stop).
  bool push(const char* data, std::size_t n, std::chrono::milliseconds stall = std::chrono::minutes(5));
  // The transfer ended: cleanly (no error) or with `error`.
  void finish(std::optional<std::string> error = std::nullopt);
  // Stops the body: the writer's next push fails, pending and later reads get `error`.
  void cancel(const std::string& error);
  // Hands the next chunk (or the end / error) to `reader`, now or when it arrives. One read at a
  // time; a second read while one waits is answered with an error.
  void read(Reader reader);

  // What a read would get at once, without waiting: up to one chunk, and `end` when the body
  // has ended cleanly with nothing left. A failure is left for the next read. Not with a waiting read.
  BodyRead take_now();
  // The body ended cleanly and every byte was handed out.
  bool drained() const;

  bool cancelled() const;
  std::size_t buffered() const;
  // Bytes handed to readers so far.
  std::uint64_t handed_out() const;

 private:
  // Takes what a read gets now, if anything. Caller holds m_.
  std::optional<BodyRead> take_locked();

  const std::size_t high_water_;
  const std::size_t max_chunk_;
  mutable std::mutex m_;
  std::condition_variable space_;
  std::string buf_;
  std::size_t off_ = 0;  // bytes of buf_ already handed out
  std::uint64_t handed_ = 0;
  bool finished_ = false;
  bool cancelled_ = false;
  bool end_delivered_ = false;
  std::optional<std::string> error_;
  Reader pending_;
};

}  // namespace corvanta::shell::http
