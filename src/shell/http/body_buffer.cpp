/*
 * Moves body bytes from one pushing thread to callback readers through a string and an offset, all
 * guarded by m_. A reader that finds nothing is parked in pending_, and the next push, finish or
 * cancel answers it. Callbacks run after the lock is released, so a reader may call back into the
 * buffer.
 */
#include "shell/http/body_buffer.h"

#include <algorithm>

namespace corvanta::shell::http {

// Buffered bytes go out before an error or the end, except after a cancel, when only the error is
// left to give.
std::optional<BodyRead> BodyBuffer::take_locked() {
  const std::size_t avail = buf_.size() - off_;
  if (avail > 0 && !cancelled_) {
    const std::size_t n = std::min(avail, max_chunk_);
    BodyRead r;
    r.bytes.reserve(n + 1);  // room for the bridge's end flag without another copy
    r.bytes.assign(buf_, off_, n);
    off_ += n;
    handed_ += n;
    if (off_ == buf_.size()) {
      buf_.clear();
      off_ = 0;
    } else if (off_ >= buf_.size() / 2) {
      // Dropping the handed-out front only at half keeps the copying low: with 3 MiB and 1 MiB
      // reads, the first leaves off_ at 1 MiB, the second reaches 2 MiB and erases.
      buf_.erase(0, off_);
      off_ = 0;
    }
    space_.notify_all();
    return r;
  }
  if (error_) return BodyRead{{}, true, error_};
  if (finished_) {
    end_delivered_ = true;
    return BodyRead{{}, true, std::nullopt};
  }
  return std::nullopt;
}

bool BodyBuffer::push(const char* data, std::size_t n, std::chrono::milliseconds stall) {
  Reader reader;
  std::optional<BodyRead> delivery;
  {
    std::unique_lock l(m_);
    // The limit is tested before appending, so one push may overshoot it by its whole length.
    if (!space_.wait_for(l, stall, [&] { return cancelled_ || buf_.size() - off_ < high_water_; })) {
      error_ = "the response body was not read";
      cancelled_ = true;
      return false;
    }
    if (cancelled_) return false;
    buf_.append(data, n);
    if (pending_) {
      reader = std::move(pending_);
      pending_ = nullptr;
      delivery = take_locked();
    }
  }
  if (reader) reader(std::move(*delivery));
  return true;
}

void BodyBuffer::finish(std::optional<std::string> error) {
  Reader reader;
  std::optional<BodyRead> delivery;
  {
    std::lock_guard l(m_);
    // The first finish wins; Fetch may end a body early and call again when the transfer returns.
    if (finished_) return;
    finished_ = true;
    if (error && !error_) error_ = std::move(error);
    if (pending_) {
      reader = std::move(pending_);
      pending_ = nullptr;
      delivery = take_locked();
    }
  }
  if (reader) reader(std::move(*delivery));
}

void BodyBuffer::cancel(const std::string& error) {
  Reader reader;
  {
    std::lock_guard l(m_);
    cancelled_ = true;
    if (!error_) error_ = error;
    buf_.clear();
    off_ = 0;
    reader = std::move(pending_);
    pending_ = nullptr;
  }
  space_.notify_all();
  if (reader) reader(BodyRead{{}, true, error});
}

void BodyBuffer::read(Reader reader) {
  std::optional<BodyRead> now;
  {
    std::lock_guard l(m_);
    if (pending_) {
      now = BodyRead{{}, false, std::string("another read of this body is still waiting")};
    } else {
      now = take_locked();
      if (!now) {
        pending_ = std::move(reader);
        return;
      }
    }
  }
  reader(std::move(*now));
}

BodyRead BodyBuffer::take_now() {
  std::lock_guard l(m_);
  BodyRead r;
  if (buf_.size() > off_ && !cancelled_) r = std::move(*take_locked());
  // Computed after the take, so the last chunk can carry the end itself.
  r.end = finished_ && !error_ && buf_.size() == off_;
  return r;
}

bool BodyBuffer::drained() const {
  std::lock_guard l(m_);
  return finished_ && !error_ && buf_.size() == off_;
}

bool BodyBuffer::cancelled() const {
  std::lock_guard l(m_);
  return cancelled_;
}

std::uint64_t BodyBuffer::handed_out() const {
  std::lock_guard l(m_);
  return handed_;
}

std::size_t BodyBuffer::buffered() const {
  std::lock_guard l(m_);
  return buf_.size() - off_;
}

}  // namespace corvanta::shell::http
