/*
 * Takes the oldest samples out of the shared buffer and returns them as Base64 of little-endian
 * floats, so each sample is delivered once.
 */
#include <bit>
#include <cstring>

#include "common/base64.h"
#include "media/microphone_commands.h"

namespace corvanta::media {

std::string samples_to_le_bytes(std::span<const float> samples) {
  std::string bytes(samples.size() * 4, '\0');
  char* out = bytes.data();
  for (float s : samples) {
    auto bits = std::bit_cast<std::uint32_t>(s);
    // 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F, whatever the machine's own byte
    // order.
    for (int k = 0; k < 4; ++k) *out++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  return bytes;
}

Result<std::string> get_microphone_chunk(MicrophoneState& state, std::optional<std::uint64_t> chunk_size) {
  std::vector<float> taken;
  {
    auto samples = state.sample_buffer->lock();
    if (samples.poisoned()) return err(kPoisonedLock);
    // With 5000 samples waiting and no size given, 2048 are taken and 2952 stay for the next call.
    std::uint64_t n = std::min<std::uint64_t>(chunk_size.value_or(kDefaultChunkSamples), samples->size());
    if (n == 0) return std::string();
    auto end = samples->begin() + static_cast<std::ptrdiff_t>(n);
    taken.assign(samples->begin(), end);
    samples->erase(samples->begin(), end);
  }
  // Encoded after the lock is released, so the audio callback never waits for Base64 work.
  return base64_encode(samples_to_le_bytes(taken));
}

}  // namespace corvanta::media
