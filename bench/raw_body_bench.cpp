// A 10 MB raw-body POST to the loopback server's /__ipc/ hook, the road save_blob takes from the
// page: the server's body reading and hand-over, without the browser or the disk.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include "config/profile.h"
#include "shell/asset_hooks.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"
#include "lib/csp.h"
#include "lib/port.h"

namespace {

using namespace corvanta;

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_RawBodyPost(benchmark::State& state) {
  // The argument is in MiB: 10 becomes 10,485,760 bytes.
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  auto port = lib::pick_unused_port();
  auto server = lib::AssetServer::bind(*port);
  if (!server) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  std::size_t seen = 0;
  // Installed before the server starts, so the first request already finds it. It records the size
  // of the body that arrived, for the loop to compare with what was sent.
  shell::asset_hooks().ipc = [&](const shell::RawRequest& r) {
    seen = r.body.size();
    return shell::RawResponse{200, "application/json", R"({"ok":true,"value":null})"};
  };
  (void)(*server)->start(lib::make_table_asset_provider(lib::embedded_asset_table()), lib::build_csp(config::profile()));
  const std::string body(size, '\x07');
  const std::string url = "http://localhost:" + std::to_string(*port) + "/__ipc/save_blob";
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "content-type: application/octet-stream");
  // In libcurl a name with nothing after the colon removes that header; otherwise a large POST
  // could pause for the server's interim reply.
  headers = curl_slist_append(headers, "expect:");  // the browser sends no Expect: 100-continue
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only the pointer, so body has to outlive the last perform.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  for (auto _ : state) {
    // A successful transfer is not enough: the hook must also have seen the full body.
    if (curl_easy_perform(curl) != CURLE_OK || seen != size) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  (*server)->stop();
  // Cleared after the stop, because the hook refers to the local variable seen.
  shell::asset_hooks().ipc = nullptr;
}
BENCHMARK(BM_RawBodyPost)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
