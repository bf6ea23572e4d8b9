// Storing and reading back a 10 kB sign-in token in the credential store (long values are split
// into chunk entries). Needs a Secret Service: run inside tools/with-test-env.sh.
#include <benchmark/benchmark.h>

#include <string>

#include "desktop/desktop.h"

namespace {

using namespace corvanta;

// Both benchmarks use this one entry, overwriting it and deleting it at the end.
const std::string kService = "com.vorlumex.corvanta.bench";
const std::string kAccount = "bench";

std::string token_of(std::size_t n) {
  std::string t(n, 'a');
  // The alphabet has 39 characters, so index 39 is 'a' again. Varied text lets the comparison
  // notice misplaced pieces that a run of one letter would hide.
  for (std::size_t i = 0; i < n; ++i) t[i] = "abcdefghijklmnopqrstuvwxyz0123456789-_."[i % 39];
  return t;
}

void BM_TokenStoreThenGet(benchmark::State& state) {
  const std::string token = token_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (auto s = desktop::store_secure_token(kService, kAccount, token); !s) {
      state.SkipWithError(("store failed: " + s.error()).c_str());
      break;
    }
    auto got = desktop::get_secure_token(kService, kAccount);
    // The order matters: first whether the call succeeded, then whether a value exists, and only
    // then its content.
    if (!got || !*got || **got != token) {
      state.SkipWithError("the token did not read back");
      break;
    }
  }
  (void)desktop::delete_secure_token(kService, kAccount);
}
// A short token and one of 10,240 characters, to show what the length adds.
BENCHMARK(BM_TokenStoreThenGet)->Arg(100)->Arg(10 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The token is stored once outside the loop, so only reading is timed.
void BM_TokenGet(benchmark::State& state) {
  const std::string token = token_of(static_cast<std::size_t>(state.range(0)));
  if (auto s = desktop::store_secure_token(kService, kAccount, token); !s) {
    state.SkipWithError(("store failed: " + s.error()).c_str());
    return;
  }
  for (auto _ : state) {
    auto got = desktop::get_secure_token(kService, kAccount);
    benchmark::DoNotOptimize(got);
  }
  (void)desktop::delete_secure_token(kService, kAccount);
}
BENCHMARK(BM_TokenGet)->Arg(10 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
