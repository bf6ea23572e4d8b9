/*
 * Runs one microphone capture from device choice to shutdown. The thread picks a device and a
 * float configuration, reports the format to the waiting start, and then opens the stream. Packets
 * arrive through a callback that appends them to the shared sample buffer, while the thread itself
 * just polls the stop flag and finally drops the stream.
 */
#include "media/microphone_thread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "media/capture_clock.h"

namespace corvanta::media {

std::uint64_t max_samples_for(std::uint32_t sample_rate, std::uint16_t channels) {
  // Widened to 64 bits before multiplying; 48000 Hz with 2 channels gives 480000 samples.
  return std::uint64_t(sample_rate) * channels * 5;
}

void on_microphone_data(const std::atomic<bool>& stop_flag, SampleSlot& buffer, std::uint64_t max_samples,
                        std::span<const float> packet) {
  if (stop_flag.load()) return;
  auto samples = buffer.lock();
  samples->insert(samples->end(), packet.begin(), packet.end());
  // The oldest samples go first: at a limit of 480000, a full buffer that receives 960 more loses
  // its first 960.
  if (samples->size() > max_samples)
    samples->erase(samples->begin(), samples->begin() + static_cast<std::ptrdiff_t>(samples->size() - max_samples));
}

namespace {

void run(MicrophoneCapture& c) {
  auto listed = c.host->input_devices();
  std::vector<std::unique_ptr<platform::AudioInputDevice>> devices;
  if (listed) devices = std::move(*listed);  // a failed listing falls back to the default device

  // The raw pointer below refers either into the device list or to this owner, so both must
  // outlive the stream's use of the device.
  std::unique_ptr<platform::AudioInputDevice> owned_default;
  platform::AudioInputDevice* device = nullptr;
  if (c.index < devices.size()) {
    device = devices[c.index].get();
  } else {
    owned_default = c.host->default_input_device();
    device = owned_default.get();
  }
  if (!device) {
    print_error_line("No microphone available");
    return;
  }
  auto ranges = device->supported_input_configs();
  if (!ranges) {
    print_error_line("Failed to get microphone configs: " + ranges.error());
    return;
  }
  if (ranges->empty()) {
    print_error_line("No supported microphone configs");
    return;
  }
  const platform::AudioConfigRange* chosen = nullptr;
  for (const auto& r : *ranges) {
    if (r.format == platform::SampleFormat::kF32) {
      chosen = &r;
      break;
    }
  }
  if (!chosen) {
    print_error_line("No F32 microphone config available");
    return;
  }
  // The values are copied out here because clearing the ranges leaves the chosen pointer dangling.
  const platform::AudioStreamConfig config{chosen->channels, chosen->max_sample_rate};
  ranges->clear();

  // A start that has stopped waiting has already answered "Microphone failed to start": the
  // microphone must not be opened behind its back.
  if (!c.report.send(MicrophoneFormat{config.sample_rate, config.channels})) return;
  // Releasing after a send does not lose the message: the receiver looks for a value before it
  // considers the sender gone.
  c.report.release();
  if (c.stop_flag->load()) return;

  const std::uint64_t max_samples = max_samples_for(config.sample_rate, config.channels);
  // The callback gets its own shared references, so the flag and buffer stay alive as long as it
  // does.
  StopFlag flag = c.stop_flag;
  std::shared_ptr<SampleSlot> buffer = c.sample_buffer;
  const std::string host_name = c.host->name();
  auto stream = device->build_input_stream(
      config,
      [flag, buffer, max_samples](std::span<const float> packet) {
        on_microphone_data(*flag, *buffer, max_samples, packet);
      },
      [host_name](const std::string& text) { print_error_line(host_name + " microphone error: " + text); });
  // The start has its format by now, so failures from here on are reported on standard error
  // alone.
  if (!stream) {
    print_error_line("Failed to build microphone stream: " + stream.error());
    return;
  }
  if (auto played = (*stream)->play(); !played) {
    print_error_line("Failed to play microphone stream: " + played.error());
    return;
  }
  while (!c.stop_flag->load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stream->reset();  // from here on no callback runs
}

}  // namespace

// An exception leaving a thread's function would terminate the process. The capture record belongs
// to this call, so its sender is dropped however the run ends, and a start still waiting is
// released.
void microphone_capture_thread(MicrophoneCapture c) {
  try {
    run(c);
  } catch (const std::exception& e) {
    print_error_line(std::string("Microphone capture ended: ") + e.what());
  } catch (...) {
  }
}

}  // namespace corvanta::media
