// Serving the largest embedded file over the loopback server versus a bare Brotli decode of the
// same bytes: the difference is what HTTP and the copy cost on top of the decode.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include "config/profile.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"
#include "lib/csp.h"
#include "lib/port.h"

namespace {

using namespace corvanta;

const lib::AssetEntry& largest() {
  const auto& t = lib::embedded_asset_table();
  const lib::AssetEntry* best = &t.entries.front();
  for (const auto& e : t.entries)
    if (e.length > best->length) best = &e;
  return *best;
}

std::string_view stored(const lib::AssetEntry& e) {
  return {reinterpret_cast<const char*>(lib::embedded_asset_table().blob) + e.offset, e.length};
}

std::string url_path(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (c == ' ') out += "%20";
    else out += char(c);
  }
  return out;
}

void BM_BrotliDecodeLargest(benchmark::State& state) {
  const auto& e = largest();
  std::size_t decoded = 0;
  for (auto _ : state) {
    auto r = lib::brotli_decode(stored(e));
    decoded = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
  state.SetLabel(std::string(e.path) + " " + std::to_string(e.length) + " -> " + std::to_string(decoded) + " bytes");
}
BENCHMARK(BM_BrotliDecodeLargest)->Unit(benchmark::kMillisecond);

void BM_ServeLargest(benchmark::State& state) {
  auto port = lib::pick_unused_port();
  auto server = lib::AssetServer::bind(*port);
  if (!server) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  (void)(*server)->start(lib::make_table_asset_provider(lib::embedded_asset_table()), lib::build_csp(config::profile()));
  httplib::Client client("127.0.0.1", *port);
  client.set_default_headers({{"Host", "localhost:" + std::to_string(*port)}});
  client.set_keep_alive(true);
  const auto& e = largest();
  std::string path = url_path(e.path);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto res = client.Get(path.c_str());
    if (!res || res->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
    bytes = res->body.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(e.path));
  (*server)->stop();
}
BENCHMARK(BM_ServeLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServeBootPage(benchmark::State& state) {
  auto port = lib::pick_unused_port();
  auto server = lib::AssetServer::bind(*port);
  if (!server) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  (void)(*server)->start(lib::make_table_asset_provider(lib::embedded_asset_table()), lib::build_csp(config::profile()));
  httplib::Client client("127.0.0.1", *port);
  client.set_default_headers({{"Host", "localhost:" + std::to_string(*port)}});
  client.set_keep_alive(true);
  for (auto _ : state) {
    auto res = client.Get("/");
    if (!res || res->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
  }
  (*server)->stop();
}
BENCHMARK(BM_ServeBootPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
