#pragma once
// A one-way channel for a single message. Dropping the sender without sending disconnects the
// channel, so a receiver learns at once that no message will come.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvanta::media {

template <class T>
class OneShot {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::optional<T> value;
    bool sender_gone = false;
    bool receiver_gone = false;
  };

 public:
  enum class Outcome { kMessage, kTimeout, kDisconnected };

  class Sender {
   public:
    explicit Sender(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) = delete;
    Sender(const Sender&) = delete;
    ~Sender() { release(); }
    // Never blocks. False when the receiver has stopped waiting: the message is lost, and the
    // sender knows nobody will act on it.
    bool send(T value) {
      if (!s_) return false;
      std::lock_guard l(s_->m);
      if (s_->receiver_gone) return false;
      if (!s_->value) s_->value = std::move(value);
      s_->cv.notify_all();
      return true;
    }
    void release() {
      if (!s_) return;
      {
        std::lock_guard l(s_->m);
        s_->sender_gone = true;
        s_->cv.notify_all();
      }
      s_.reset();
    }

   private:
    std::shared_ptr<Shared> s_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) = delete;
    Receiver(const Receiver&) = delete;
    ~Receiver() {
      if (!s_) return;
      std::lock_guard l(s_->m);
      s_->receiver_gone = true;
    }
    // Waits for the message; nullopt timeout means no limit. After a time-out the receiver stops
    // listening, so a late send reports that it was not received.
    std::pair<Outcome, std::optional<T>> wait(std::optional<std::chrono::milliseconds> timeout) {
      std::unique_lock l(s_->m);
      auto ready = [&] { return s_->value.has_value() || s_->sender_gone; };
      if (timeout) {
        if (!s_->cv.wait_for(l, *timeout, ready)) {
          s_->receiver_gone = true;
          return {Outcome::kTimeout, std::nullopt};
        }
      } else {
        s_->cv.wait(l, ready);
      }
      if (s_->value) return {Outcome::kMessage, std::move(s_->value)};
      return {Outcome::kDisconnected, std::nullopt};
    }

   private:
    std::shared_ptr<Shared> s_;
  };

  static std::pair<Sender, Receiver> make() {
    auto s = std::make_shared<Shared>();
    return {Sender(s), Receiver(s)};
  }
};

}  // namespace corvanta::media
