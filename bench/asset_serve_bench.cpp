// Serving the largest embedded file over the loopback server versus a bare Brotli decode of the
// same bytes: the difference is what HTTP and the copy cost on top of the decode.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include <httplib.h>

#include "config/profile.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"
#include "lib/csp.h"
#include "lib/port.h"

namespace {

using namespace corvanta;

// Picks the entry with the most stored bytes by one pass over the table. The comparison is strict,
// so the first of several equally long entries wins, and front() requires a table with at least
// one entry. The result refers to the table's own entry.
const lib::AssetEntry& largest() {
  const auto& t = lib::embedded_asset_table();
  const lib::AssetEntry* best = &t.entries.front();
  for (const auto& e : t.entries)
    if (e.length > best->length) best = &e;
  return *best;
}

// The entry's bytes as they lie in the blob, still Brotli-compressed: a view of length bytes from
// offset, with no copy, so the decode benchmark times decoding alone.
std::string_view stored(const lib::AssetEntry& e) {
  return {reinterpret_cast<const char*>(lib::embedded_asset_table().blob) + e.offset, e.length};
}

// Escapes spaces and nothing else: "/a b.js" becomes "/a%20b.js". Other bytes pass through
// unchanged, so this suits only paths where a space is the one character a request line cannot
// carry.
std::string url_path(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (c == ' ') out += "%20";
    else out += char(c);
  }
  return out;
}

// The embedded interface on a loopback server, and a keep-alive client that names it as Host.
struct Served {
  std::uint16_t port = 0;
  std::shared_ptr<lib::AssetServer> server;
  std::unique_ptr<httplib::Client> client;

  // Each step that fails returns early and leaves server and client null. The fields are filled
  // only after start() has succeeded, which is why ok() can judge the whole set-up by server
  // alone.
  Served() {
    auto p = lib::pick_unused_port();
    if (!p) return;
    auto s = lib::AssetServer::bind(*p);
    if (!s) return;
    if (!(*s)->start(lib::make_table_asset_provider(lib::embedded_asset_table()), lib::build_csp(config::profile())))
      return;
    port = *p;
    server = *s;
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_default_headers({{"Host", "localhost:" + std::to_string(port)}});
    client->set_keep_alive(true);
  }
  // Call this before touching client, which is null after a failed start. The caller has to return
  // on false, because SkipWithError only marks the run.
  bool ok(benchmark::State& state) {
    if (!server) state.SkipWithError("the asset server did not start");
    return server != nullptr;
  }
  // The client goes first, so its kept-alive connection is closed before the server is asked to
  // stop.
  ~Served() {
    client.reset();
    if (server) server->stop();
  }
};

void BM_BrotliDecodeLargest(benchmark::State& state) {
  const auto& e = largest();
  std::size_t decoded = 0;
  for (auto _ : state) {
    auto r = lib::brotli_decode(stored(e));
    decoded = r->size();
    benchmark::DoNotOptimize(r);
  }
  // The rate counts decoded bytes, not the compressed bytes read.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
  state.SetLabel(std::string(e.path) + " " + std::to_string(e.length) + " -> " + std::to_string(decoded) + " bytes");
}
BENCHMARK(BM_BrotliDecodeLargest)->Unit(benchmark::kMillisecond);

void BM_ServeLargest(benchmark::State& state) {
  Served served;
  if (!served.ok(state)) return;
  auto& client = *served.client;
  const auto& e = largest();
  std::string path = url_path(e.path);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto res = client.Get(path.c_str());
    if (!res || res->status != 200) {
      state.SkipWithError("request failed");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    bytes = res->body.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(e.path));
}
// Wall time, because the server's share of the work is not in this thread's CPU time.
BENCHMARK(BM_ServeLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServeBootPage(benchmark::State& state) {
  Served served;
  if (!served.ok(state)) return;
  auto& client = *served.client;
  for (auto _ : state) {
    auto res = client.Get("/");
    if (!res || res->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
  }
}
BENCHMARK(BM_ServeBootPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Connections a hostile local process keeps open: half idle, half trickling a request head one
// byte every 100 ms (each trickler is cut off by the server's head deadline after 2 s, so the
// measurement stays well inside it).
class HostileClients {
 public:
  // Both ends of every connection live in this process, so 1,000 clients take about 2,000
  // descriptors, above the common soft limit of 1,024. The soft limit is therefore raised to the
  // hard one first.
  HostileClients(std::uint16_t port, int count) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
    for (int i = 0; i < count; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        // A failed connect is dropped, so open() can be lower than count.
        continue;
      }
      (i % 2 ? slow_ : idle_).push_back(fd);
    }
    // Started once both vectors are complete. They do not change until the thread is joined, so
    // stop_ is the only state that needs to be atomic.
    trickle_ = std::thread([this] {
      while (!stop_) {
        // Sending to a connection the server has cut would raise SIGPIPE and end the process
        // without MSG_NOSIGNAL; MSG_DONTWAIT keeps one full socket from holding up the others.
        for (int fd : slow_) (void)::send(fd, "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  // The join comes before the closes, so the thread never sends on a closed or reused descriptor.
  // It can take one 100 ms sleep.
  ~HostileClients() {
    stop_ = true;
    trickle_.join();
    for (int fd : slow_) ::close(fd);
    for (int fd : idle_) ::close(fd);
  }
  // Counts connections that were made; those the server has cut off since are still included.
  std::size_t open() const { return slow_.size() + idle_.size(); }

 private:
  std::vector<int> slow_, idle_;
  std::atomic<bool> stop_{false};
  std::thread trickle_;
};

// The window's page GET (boot page, keep-alive) with 0 or 1,000 hostile connections open.
void BM_PageGetWithHostileConnections(benchmark::State& state) {
  Served served;
  if (!served.ok(state)) return;
  // Declared after served and so destroyed before it: the hostile sockets close while the server
  // is still running.
  HostileClients hostile(served.port, int(state.range(0)));
  for (auto _ : state) {
    auto res = served.client->Get("/");
    if (!res || res->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.counters["hostile"] = double(hostile.open());
}
// A fixed iteration count also spares the trial runs with which the library would otherwise size
// the loop, each opening the connections anew.
BENCHMARK(BM_PageGetWithHostileConnections)->Arg(0)->Arg(1000)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
