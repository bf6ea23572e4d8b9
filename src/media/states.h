#pragma once
// Managed capture states shared by the media commands and their capture threads, and the records
// the media commands answer with.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/slot.h"

namespace corvanta::media {

inline constexpr char kPoisonedLock[] = "poisoned lock: another task failed inside";

// Raised (true) means no capture is wanted and a running capture thread must end.
using StopFlag = std::shared_ptr<std::atomic<bool>>;
inline StopFlag make_stop_flag(bool raised) { return std::make_shared<std::atomic<bool>>(raised); }

using FrameSlot = Slot<std::optional<std::vector<std::uint8_t>>>;  // one whole JPEG image or none
using SampleSlot = Slot<std::vector<float>>;                       // interleaved f32 samples
using ThreadSlot = Slot<std::optional<std::thread>>;               // commands only

struct CaptureDeviceInfo {
  std::string id;
  std::string name;
  bool is_default = false;
};

struct MicrophoneFormat {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

// A running thread left in a handle slot is stopped and waited for when its state goes away.
inline void end_capture_thread(const StopFlag& flag, ThreadSlot& slot) {
  flag->store(true);
  auto handle = slot.lock();
  if (*handle && (*handle)->joinable()) (*handle)->join();
}

// Raises the stop request and joins the thread in the handle slot while holding the slot (the
// capture thread never takes it). False when the slot is poisoned; the thread is then left alone.
inline bool stop_and_join_capture_thread(ThreadSlot& slot, const StopFlag& flag) {
  flag->store(true);
  auto handle = slot.lock();
  if (handle.poisoned()) return false;
  std::optional<std::thread> previous = std::exchange(*handle, std::nullopt);
  if (previous && previous->joinable()) previous->join();
  return true;
}

// Stores a freshly started capture thread in its handle slot. A poisoned slot could never give the
// thread back to be joined, so the thread is stopped and joined at once and the answer is the
// poisoned-lock text. Commands run one at a time, so the slot is empty here; a handle that got in
// anyway shares the stop request of its kind and ends with the next stop.
inline bool keep_capture_thread(ThreadSlot& slot, const StopFlag& flag, std::thread thread) {
  auto handle = slot.lock();
  if (handle.poisoned()) {
    flag->store(true);
    thread.join();
    return false;
  }
  if (*handle && (*handle)->joinable()) (*handle)->detach();
  *handle = std::move(thread);
  return true;
}

struct CameraState {
  ~CameraState() { end_capture_thread(stop_flag, capture_thread); }
  std::shared_ptr<FrameSlot> latest_frame = std::make_shared<FrameSlot>();
  StopFlag stop_flag = make_stop_flag(true);  // one flag for the whole run
  ThreadSlot capture_thread;
};

struct MicrophoneState {
  ~MicrophoneState() { end_capture_thread(stop_flag, capture_thread); }
  std::shared_ptr<SampleSlot> sample_buffer = std::make_shared<SampleSlot>();
  StopFlag stop_flag = make_stop_flag(true);  // one flag for the whole run
  ThreadSlot capture_thread;
};

// Counts the capture threads still running, including those whose join was handed to a helper
// thread, so the end of the run can wait until none of them can reach the application any more.
class RunningThreads {
 public:
  // Held by one thread for as long as it runs; dropping it counts the thread out.
  std::shared_ptr<void> enter(const std::shared_ptr<RunningThreads>& self) {
    {
      std::lock_guard l(m_);
      ++count_;
    }
    return std::shared_ptr<void>(nullptr, [self](void*) {
      std::lock_guard l(self->m_);
      if (--self->count_ == 0) self->cv_.notify_all();
    });
  }
  void wait_none() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return count_ == 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int count_ = 0;
};

// Screen pictures go out only as events, so there is no frame slot. Every capture thread gets a
// stop request of its own; the state points at the current thread's, so a restart can never take
// back the stop of an earlier thread that is still finishing a frame.
struct ScreenShareState {
  // Threads a stop handed to joiners are waited for as well: none may outlive the state, or it could
  // still be grabbing through Xlib while the process exits and its libraries tear down.
  ~ScreenShareState() {
    end_capture_thread(stop_flag(), capture_thread);
    running->wait_none();
  }
  StopFlag stop_flag() const {
    std::lock_guard l(flag_mutex_);
    return stop_flag_;
  }
  void set_stop_flag(StopFlag flag) {
    std::lock_guard l(flag_mutex_);
    stop_flag_ = std::move(flag);
  }

  ThreadSlot capture_thread;
  std::shared_ptr<RunningThreads> running = std::make_shared<RunningThreads>();

 private:
  mutable std::mutex flag_mutex_;
  StopFlag stop_flag_ = make_stop_flag(true);
};

}  // namespace corvanta::media
