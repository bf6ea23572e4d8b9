// Microphone delay from capture to chunk at a 20 ms poll: each sample's age when drained is
// estimated from the backlog in the buffer (samples waiting / rate) plus the server's fragment.
// Run inside tools/with-test-env.sh (PulseAudio, 48 kHz sine).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "media/media.h"

namespace {

void Poll20ms(benchmark::State& state) {
  for (auto _ : state) {
    corvanta::media::MicrophoneState mic;
    auto format = corvanta::media::start_microphone(mic, 1000);
    if (!format) {
      state.SkipWithError("no microphone");
      return;
    }
    double rate = format->sample_rate * double(format->channels);
    double sum_backlog_ms = 0, max_backlog_ms = 0, polls = 0, samples = 0;
    auto start = std::chrono::steady_clock::now();
    auto first_sample = std::chrono::steady_clock::time_point{};
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      std::size_t waiting = mic.sample_buffer->lock()->size();
      if (waiting && first_sample == std::chrono::steady_clock::time_point{}) first_sample = std::chrono::steady_clock::now();
      auto chunk = corvanta::media::get_microphone_chunk(mic, std::uint64_t(rate));  // drain all
      samples += chunk ? chunk->size() * 3.0 / 16 : 0;
      double backlog = waiting / rate * 1000;
      sum_backlog_ms += backlog, max_backlog_ms = std::max(max_backlog_ms, backlog), ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    corvanta::media::stop_microphone(mic);
    state.counters["start_to_first_sample_ms"] =
        std::chrono::duration<double, std::milli>(first_sample - start).count();
    state.counters["mean_backlog_ms"] = sum_backlog_ms / polls;
    state.counters["max_backlog_ms"] = max_backlog_ms;
    state.counters["samples_per_s"] = samples / 5;
  }
}

BENCHMARK(Poll20ms)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
