#pragma once
// Microphone commands with their platform pieces passed in (the public ones in media.h use the
// system's sound server and a five-second report wait).
#include <chrono>
#include <memory>

#include "media/media.h"
#include "platform/audio_input.h"

namespace corvanta::media {

inline constexpr std::chrono::milliseconds kMicrophoneReportWait{5000};
inline constexpr std::uint64_t kDefaultChunkSamples = 2048;

Result<MicrophoneFormat> start_microphone_with(MicrophoneState& state, std::size_t index,
                                               std::shared_ptr<platform::AudioHost> host,
                                               std::chrono::milliseconds report_wait);
Result<std::vector<CaptureDeviceInfo>> list_microphones_with(platform::AudioHost& host);

// Each sample as its 4 IEEE 754 bytes, least significant first.
std::string samples_to_le_bytes(std::span<const float> samples);

}  // namespace corvanta::media
