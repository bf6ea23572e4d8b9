// Capture states at creation, the poisoned mark of slots, and the JSON form of the records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "media/records_json.h"
#include "media/states.h"

namespace corvanta::media {
namespace {

// A fresh state counts as stopped: its stop flag is already raised, so only a start lowers it.
TEST(MediaStates, StartIdle) {
  CameraState camera;
  EXPECT_TRUE(camera.stop_flag->load());
  // The outer dereference tests the value held in the slot, not the guard that lock() returns.
  EXPECT_FALSE(*camera.latest_frame->lock());
  EXPECT_FALSE(*camera.capture_thread.lock());

  MicrophoneState mic;
  EXPECT_TRUE(mic.stop_flag->load());
  EXPECT_TRUE(mic.sample_buffer->lock()->empty());

  ScreenShareState screen;
  EXPECT_TRUE(screen.stop_flag()->load());
  EXPECT_FALSE(*screen.capture_thread.lock());
}

TEST(MediaSlot, PoisonedOnlyByAnExceptionWhileHeldAndNeverCleared) {
  Slot<int> slot(1);
  { *slot.lock() = 2; }
  EXPECT_FALSE(slot.poisoned());

  // An exception thrown and caught entirely inside the held section leaves no mark.
  {
    // The guard outlives the inner try block, so by the time it releases the slot the exception is
    // already handled.
    auto g = slot.lock();
    try {
      throw std::runtime_error("inner");
    } catch (...) {
    }
  }
  EXPECT_FALSE(slot.poisoned());

  try {
    auto g = slot.lock();
    *g = 3;
    // Unwinding destroys the guard before the handler runs, and that release under a new exception
    // sets the mark.
    throw std::runtime_error("escapes");
  } catch (...) {
  }
  EXPECT_TRUE(slot.poisoned());
  auto g = slot.lock();
  EXPECT_TRUE(g.poisoned());
  EXPECT_EQ(*g, 3) << "the value stays usable";
}

TEST(MediaSlot, LockTakenDuringUnwindingDoesNotPoison) {
  // A slot locked and released inside a destructor that runs during unwinding is not the section
  // the exception left.
  Slot<int> slot;
  // The destructor of Touch both locks and releases while the same exception is in flight. Judging
  // only by whether an exception is active at release would wrongly mark the slot.
  struct Touch {
    Slot<int>& s;
    ~Touch() { *s.lock() = 5; }
  };
  try {
    Touch t{slot};
    throw std::runtime_error("x");
  } catch (...) {
  }
  EXPECT_FALSE(slot.poisoned());
}

TEST(MediaRecords, JsonKeysOrderAndEscapes) {
  struct Case {
    std::vector<CaptureDeviceInfo> list;
    std::string json;
  };
  const Case cases[] = {
      {{}, "[]"},
      {{{"0", "Cam", false}}, R"([{"id":"0","name":"Cam","isDefault":false}])"},
      {{{"0", "a\"b\\c", true}, {"1", "Mikrofon Ü\xC3\xA9", false}},
       "[{\"id\":\"0\",\"name\":\"a\\\"b\\\\c\",\"isDefault\":true},"
       "{\"id\":\"1\",\"name\":\"Mikrofon Ü\xC3\xA9\",\"isDefault\":false}]"},
      {{{"10", "tab\there\x01", false}}, R"([{"id":"10","name":"tab\there\u0001","isDefault":false}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(c.list), c.json);

  EXPECT_EQ(to_json_text(MicrophoneFormat{48000, 1}), R"({"sample_rate":48000,"channels":1})");
  EXPECT_EQ(to_json_text(MicrophoneFormat{96000, 65535}), R"({"sample_rate":96000,"channels":65535})");
  // 4294967295 is the largest 32-bit value and would come out negative if it were printed as
  // signed.
  EXPECT_EQ(to_json_text(MicrophoneFormat{4294967295u, 2}), R"({"sample_rate":4294967295,"channels":2})");
}

TEST(MediaStates, DestroyingAStateEndsItsThread) {
  std::atomic<bool> ended{false};
  {
    // The thread spins until the flag rises, so leaving this block must raise the flag and then
    // join. Without the join, destroying a joinable std::thread would end the process.
    CameraState camera;
    camera.stop_flag->store(false);
    auto flag = camera.stop_flag;
    *camera.capture_thread.lock() = std::thread([flag, &ended] {
      while (!flag->load()) std::this_thread::yield();
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace corvanta::media
