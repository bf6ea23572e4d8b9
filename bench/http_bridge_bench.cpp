// HTTP bridge throughput and per-request cost, next to curl on the same loopback server.
// Prints figures only; nothing here fails on time. Goals: a 100 MB body within 1.5x of curl, a
// small JSON GET less than 1 ms above curl.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdlib>
#include <thread>

#include "../tests/support/fake_app.h"
#include "shell/services/factories.h"

namespace {

using corvanta::shell::Invoke;
using corvanta::shell::Json;
using corvanta::shell::RecordingSink;
using corvanta::shell::Responder;

// Both large-body benchmarks compute their throughput from this constant, not from the bytes that
// arrived.
constexpr size_t kBig = 100u * 1024 * 1024;

// The loopback server and the bridge service under test, kept together for every benchmark. The
// handlers and the thread capture this, so a Rig must stay where it was built.
struct Rig {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  corvanta::testing::FakeApp app;
  corvanta::shell::ServicePtr http = corvanta::shell::make_http_service();
  std::string piece = std::string(1 << 20, 'b');

  Rig() {
    // Without this, Nagle's algorithm together with delayed acknowledgements can hold back small
    // writes for many milliseconds, hiding the sub-millisecond difference being measured.
    server.set_tcp_nodelay(true);
    server.Get("/big", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(kBig, "application/octet-stream",
                             [this](size_t off, size_t len, httplib::DataSink& sink) {
                               // Each write ends at a piece boundary. At offset 1,500,000 the
                               // remainder is 451,424, so at most 597,152 bytes go out; the
                               // remainder is below the piece size, so the limit is never zero.
                               return sink.write(piece.data(), std::min(len, piece.size() - off % piece.size()));
                             });
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"id":"u1","name":"Ada","roles":["member"]})", "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The service is shut down while the server still runs. stop() then ends the listening loop,
  // without which join() would not return.
  ~Rig() {
    http->shutdown();
    server.stop();
    thread.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // Makes one bridge command synchronous: the responder and this function share the sink, and
  // wait() blocks until the answer is there. The allow entry covers every address url() can build.
  RecordingSink::Answer call(const std::string& cmd, Json args) {
    Invoke inv;
    inv.command = "plugin:http|" + cmd;
    inv.body.json = std::move(args);
    inv.scope.allow.push_back({{"url", "http://127.0.0.1:" + std::to_string(port) + "/*"}});
    auto sink = std::make_shared<RecordingSink>();
    http->handle(app, cmd, inv, Responder(sink));
    return sink->wait();
  }
  // The page's whole road: fetch, fetch_send, fetch_read_body until the end flag.
  size_t bridge_get(const std::string& u) {
    auto rid = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", u}, {"headers", Json::array()}}}});
    // The answer carries a rid of its own, and the reads below use that one, not the one from
    // fetch.
    auto res = call("fetch_send", {{"rid", rid.value}});
    size_t n = 0;
    for (;;) {
      auto a = call("fetch_read_body", {{"rid", res.value["rid"]}});
      // The last byte of each answer is a flag, with 1 marking the end. A failed or empty answer
      // also ends the loop, returning the count so far.
      if (!a.ok || a.raw.empty() || a.raw.back() == 1) return n;
      // Leaves out the flag byte: an answer of 5 bytes adds 4.
      n += a.raw.size() - 1;
    }
  }
};

// Built on the first call, whichever benchmark makes it, and destroyed at program exit.
Rig& rig() {
  static Rig r;
  return r;
}

// Claims all bytes as consumed; any other count makes libcurl abort the transfer. Without a
// callback the body would go to stdout, into the benchmark's report.
size_t discard(char*, size_t s, size_t n, void*) { return s * n; }

void BM_BridgeBody100MB(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(rig().bridge_get(rig().url("/big")));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kBig));
}
BENCHMARK(BM_BridgeBody100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandBody100MB(benchmark::State& st) {
  const std::string cmd = "curl -s -o /dev/null '" + rig().url("/big") + "'";
  for (auto _ : st) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kBig));
}
// Wall time, since curl's work is done in a child process that this thread's CPU time leaves out.
BENCHMARK(BM_CurlCommandBody100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One iteration makes at least three bridge calls: fetch, fetch_send and one or more reads.
void BM_BridgeSmallJson(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(rig().bridge_get(rig().url("/small")));
}
BENCHMARK(BM_BridgeSmallJson)->Unit(benchmark::kMicrosecond)->UseRealTime();

// libcurl on one reused handle: the cost of the request itself without the bridge.
void BM_LibcurlSmallJson(benchmark::State& st) {
  // The handle keeps its connection between performs, so later iterations need no new TCP connect.
  CURL* h = curl_easy_init();
  const std::string u = rig().url("/small");
  curl_easy_setopt(h, CURLOPT_URL, u.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
  for (auto _ : st) benchmark::DoNotOptimize(curl_easy_perform(h));
  curl_easy_cleanup(h);
}
BENCHMARK(BM_LibcurlSmallJson)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The curl program, process start included.
void BM_CurlCommandSmallJson(benchmark::State& st) {
  const std::string cmd = "curl -s -o /dev/null '" + rig().url("/small") + "'";
  for (auto _ : st) benchmark::DoNotOptimize(std::system(cmd.c_str()));
}
BENCHMARK(BM_CurlCommandSmallJson)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
