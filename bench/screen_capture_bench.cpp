// Screen capture of the X display for ten seconds: frames delivered and the process's CPU share.
// Run inside tools/with-test-env.sh (Xvfb 1920x1080).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "screen_share/screen_share.h"
#include "../tests/support/fake_app.h"

namespace {

// User plus system time of all the process's threads, so capture work off the calling thread
// counts too.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Capture10s(benchmark::State& state) {
  for (auto _ : state) {
    corvanta::testing::FakeApp app;
    corvanta::media::ScreenShareState screen;
    double cpu0 = cpu_seconds();
    auto t0 = std::chrono::steady_clock::now();
    if (!corvanta::screen_share::start_screen_share(app, screen)) {
      state.SkipWithError("no X display with MIT-SHM");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(10));
    corvanta::screen_share::stop_screen_share(screen);
    // Taken before the extra wait below, which would otherwise lower the frame rate.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // joiner finishes
    // Every event the app received counts as a frame.
    state.counters["frames"] = double(app.events().size());
    state.counters["fps"] = app.events().size() / wall;
    // 2.5 CPU seconds over 10 s give 0.25; several busy threads can push it above 1.
    state.counters["cpu_share_of_one_core"] = (cpu_seconds() - cpu0) / wall;
  }
}

// One iteration is enough, as each already averages over ten seconds.
BENCHMARK(Capture10s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
