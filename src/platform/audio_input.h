#pragma once
// Audio input: the input devices in a fixed order, their supported configurations and an input
// stream of 32-bit float samples. Callbacks run on the backend's own stream thread. The Linux
// backend speaks to the PulseAudio server (PipeWire's included).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace corvanta::platform {

enum class SampleFormat { kU8, kI16, kI24, kI32, kF32, kF64, kOther };

struct AudioConfigRange {
  std::uint16_t channels = 0;
  std::uint32_t min_sample_rate = 0;
  std::uint32_t max_sample_rate = 0;
  SampleFormat format = SampleFormat::kOther;
};

struct AudioStreamConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
};

using AudioDataCallback = std::function<void(std::span<const float> interleaved)>;
using AudioErrorCallback = std::function<void(const std::string& text)>;

// Destroying the stream releases it: when the destructor returns no callback is running and none
// will run again.
class AudioInputStream {
 public:
  virtual ~AudioInputStream() = default;
  virtual Status play() = 0;
};

class AudioInputDevice {
 public:
  virtual ~AudioInputDevice() = default;
  virtual Result<std::string> name() = 0;
  virtual Result<std::vector<AudioConfigRange>> supported_input_configs() = 0;
  virtual Result<std::unique_ptr<AudioInputStream>> build_input_stream(const AudioStreamConfig& config,
                                                                       AudioDataCallback on_data,
                                                                       AudioErrorCallback on_error) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  virtual std::string name() const = 0;
  virtual std::unique_ptr<AudioInputDevice> default_input_device() = 0;
  // Microphones only: monitors of outputs are not listed.
  virtual Result<std::vector<std::unique_ptr<AudioInputDevice>>> input_devices() = 0;
};

std::shared_ptr<AudioHost> system_audio_host();

}  // namespace corvanta::platform
