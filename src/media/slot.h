#pragma once
// A value behind its own lock, with a poisoned mark: the mark is set when code holding the lock
// is left by an exception, and is never cleared. The value stays usable; each user decides what a
// set mark means for it.
#include <atomic>
#include <exception>
#include <mutex>

namespace corvanta::media {

template <class T>
class Slot {
 public:
  Slot() = default;
  explicit Slot(T initial) : value_(std::move(initial)) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  class Guard {
   public:
    explicit Guard(Slot& slot)
        : slot_(slot), lock_(slot.mutex_), exceptions_(std::uncaught_exceptions()), poisoned_(slot.poisoned_.load()) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) slot_.poisoned_.store(true);
    }
    // Whether the mark was set when the lock was taken.
    bool poisoned() const { return poisoned_; }
    T& operator*() { return slot_.value_; }
    T* operator->() { return &slot_.value_; }

   private:
    Slot& slot_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
    bool poisoned_;
  };

  Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  T value_{};
  std::atomic<bool> poisoned_{false};
};

}  // namespace corvanta::media
