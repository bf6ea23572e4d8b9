#pragma once
// The body of a microphone capture thread and its data callback.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "media/oneshot.h"
#include "media/states.h"
#include "platform/audio_input.h"

namespace corvanta::media {

struct MicrophoneCapture {
  std::size_t index = 0;
  StopFlag stop_flag;
  std::shared_ptr<SampleSlot> sample_buffer;
  OneShot<MicrophoneFormat>::Sender report;
  std::shared_ptr<platform::AudioHost> host;
};

// Five seconds of audio over all channels.
std::uint64_t max_samples_for(std::uint32_t sample_rate, std::uint16_t channels);

// Appends one packet unless the stop flag is raised, keeping the newest `max_samples` samples.
// A poisoned mark on the buffer does not stop it.
void on_microphone_data(const std::atomic<bool>& stop_flag, SampleSlot& buffer, std::uint64_t max_samples,
                        std::span<const float> packet);

// Resolves the device, reports the format of its first 32-bit float configuration at its highest
// rate, then (unless the start has given up or a stop came meanwhile) runs the input stream until
// the stop flag is raised.
void microphone_capture_thread(MicrophoneCapture c);

}  // namespace corvanta::media
