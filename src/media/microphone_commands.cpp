/*
 * Starts and stops microphone capture around one stop flag and one thread slot. A start first
 * stops the previous capture, then launches a thread and waits for it to report its format through
 * a one-shot channel.
 */
#include "media/microphone_commands.h"

#include <system_error>
#include <utility>

#include "media/microphone_thread.h"
#include "media/oneshot.h"

namespace corvanta::media {

Status stop_microphone_checked(MicrophoneState& state) {
  // Joining comes before the buffer is emptied; a thread still running could otherwise append a
  // packet afterwards.
  if (!stop_and_join_capture_thread(state.capture_thread, state.stop_flag)) return err(kPoisonedLock);
  {
    auto samples = state.sample_buffer->lock();
    if (samples.poisoned()) return err(kPoisonedLock);
    *samples = std::vector<float>();  // storage released, not merely cleared
  }
  return {};
}

void stop_microphone(MicrophoneState& state) { (void)stop_microphone_checked(state); }

Result<MicrophoneFormat> start_microphone_with(MicrophoneState& state, std::size_t index,
                                               std::shared_ptr<platform::AudioHost> host,
                                               std::chrono::milliseconds report_wait) {
  if (auto stopped = stop_microphone_checked(state); !stopped) return std::move(stopped).take_error();
  // The flag is shared by successive threads, so it may be lowered only once the earlier one has
  // been joined; lowering it sooner could let that thread run on.
  state.stop_flag->store(false);
  auto [sender, receiver] = OneShot<MicrophoneFormat>::make();
  std::thread thread;
  try {
    thread = std::thread(microphone_capture_thread,
                         MicrophoneCapture{index, state.stop_flag, state.sample_buffer, std::move(sender), std::move(host)});
  } catch (const std::system_error& e) {
    return err(std::string("Failed to start the microphone thread: ") + e.what());
  }
  // The handle is stored before the wait, so even after a time-out the next stop can find the
  // thread and join it.
  if (!keep_capture_thread(state.capture_thread, state.stop_flag, std::move(thread))) return err(kPoisonedLock);
  // A thread that ends without reporting, for example because there is no device, disconnects the
  // channel and ends this wait early.
  auto [outcome, format] = receiver.wait(report_wait);
  if (outcome == OneShot<MicrophoneFormat>::Outcome::kMessage) return *format;
  // The thread may still be opening the device; it must not start capturing after this answer.
  state.stop_flag->store(true);
  return err("Microphone failed to start");
}

Result<MicrophoneFormat> start_microphone(MicrophoneState& state, std::size_t index) {
  return start_microphone_with(state, index, platform::system_audio_host(), kMicrophoneReportWait);
}

}  // namespace corvanta::media
