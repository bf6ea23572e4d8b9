// JPEG encoding of camera-sized and screen-sized pictures at their qualities.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/jpeg.h"

namespace {

// Builds a repeatable RGB picture, three bytes per pixel, row by row.
std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &px[(std::size_t(y) * w + x) * 3];
      // Mixes fine detail, a wrapping gradient and flat 32-pixel blocks: x = 64, y = 32 gives 96,
      // 224 and (2 + 1) * 40 = 120.
      p[0] = std::uint8_t(x ^ y), p[1] = std::uint8_t(x * 3 + y), p[2] = std::uint8_t((x / 32 + y / 32) * 40);
    }
  return px;
}

// The arguments are width, height and quality; the picture is made before timing starts.
void Encode(benchmark::State& state) {
  const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
  const auto q = std::uint8_t(state.range(2));
  auto px = picture(w, h);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto j = corvanta::encode_rgb_jpeg(px, w, h, q);
    bytes = j ? j->size() : 0;
    benchmark::DoNotOptimize(j);
  }
  state.counters["jpeg_bytes"] = double(bytes);
  // Divided by elapsed time: 100 encodes in 2 s give 50.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Encode)->Args({640, 480, 75})->Args({1920, 1080, 60})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
