// download_file's transfer: 1 GiB from a loopback server into a file, against `curl -o` fetching
// the same body, with the peak memory of each. Prints figures only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <httplib.h>

#include "common/task_pool.h"
#include "desktop/download.h"
#include "shell/context.h"

namespace {

using namespace corvanta;

// Just enough application handle for a download whose target is chosen up front.
class BenchApp : public shell::App {
 public:
  void emit(const std::string&, const shell::Json&) override {}
  void emit_latest(const std::string&, const shell::Json&) override {}
  shell::Window* window(const std::string&) override { return nullptr; }
  Result<shell::Window*> create_window(const shell::WindowSpec&) override { return err("no windows here"); }
  // There is no event loop here, so posted work runs at once on the calling thread.
  void post(std::function<void()> fn) override { fn(); }
  TaskPool& tasks() override { return pool_; }
  void exit(int) override {}
  void restart() override {}
  const shell::AppPaths& paths() const override { return paths_; }
  const shell::Context& context() const override { return context_; }
  std::vector<std::string> deep_links() const override { return {}; }

 private:
  TaskPool pool_{1};
  shell::AppPaths paths_;
  shell::Context context_;
};

// 1,073,741,824 bytes, which is 1,024 pieces of kPiece. The 1024.0 in the printed rates is this
// size in MiB.
constexpr std::size_t kTotal = std::size_t(1) << 30;
constexpr std::size_t kPiece = 1 << 20;

// On Linux ru_maxrss is in KiB and is a high-water mark: it never falls. RUSAGE_CHILDREN covers
// only children that have been waited for.
long peak_rss_kib(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_maxrss;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  httplib::Server server;
  const std::string piece(kPiece, 'x');
  server.Get("/big.bin", [&](const httplib::Request&, httplib::Response& res) {
    // The body is produced by sending the same piece again and again. The server shares this
    // process with the download, so a 1 GiB buffer here would swamp the measured peak.
    res.set_content_provider(kTotal, "application/octet-stream",
                             [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // The first call, at offset 0, yields 1 MiB; the last term keeps a
                               // write from running past the end.
                               std::size_t n = std::min({length, piece.size(), kTotal - offset});
                               return sink.write(piece.data(), n);
                             });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";

  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/corvanta-download-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string ours = dir + "/ours.bin";
  const std::string theirs = dir + "/curl.bin";

  BenchApp app;
  desktop::DownloadOptions options;
  options.choose = [&](const std::string&) {
    platform::DialogChoice c;
    c.kind = platform::DialogChoice::Kind::Path;
    c.path = ours;
    return c;
  };
  // Taken right before the transfer, since the peak alone cannot tell earlier memory use from the
  // download's.
  const long rss_before = peak_rss_kib(RUSAGE_SELF);
  auto t0 = std::chrono::steady_clock::now();
  auto r = desktop::download_with(app, url, "big.bin", options);
  const double ours_s = seconds_since(t0);
  const long rss_after = peak_rss_kib(RUSAGE_SELF);
  // The size is read only after a successful download; file_size throws when the file is missing.
  if (!r || std::filesystem::file_size(ours) != kTotal) {
    std::fprintf(stderr, "download failed: %s\n", r ? "wrong size" : r.error().c_str());
    return 1;
  }

  // Restarted before the fork, so curl's time includes starting its process.
  t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-o", theirs.c_str(), url.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec fails. _exit skips the exit handlers and stdio buffers inherited from
    // the parent, and 127 makes curl_ok false.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double curl_s = seconds_since(t0);
  // WEXITSTATUS has a meaning only when the child exited normally, hence the order.
  const bool curl_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;

  // A transfer of 2 s prints as 1024 / 2 = 512 MiB/s.
  std::printf("download_file 1 GiB from loopback: %.2f s (%.0f MiB/s), peak RSS %ld KiB (was %ld KiB before)\n",
              ours_s, 1024.0 / ours_s, rss_after, rss_before);
  if (curl_ok)
    std::printf("curl -o same body:                 %.2f s (%.0f MiB/s), peak RSS %ld KiB\n", curl_s,
                1024.0 / curl_s, peak_rss_kib(RUSAGE_CHILDREN));
  else
    std::printf("curl -o could not run (status %d)\n", status);

  // With an error code the removal does not throw, so a leftover directory cannot spoil the run.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // stop() makes listen_after_bind return; joining first would wait forever.
  server.stop();
  listener.join();
  return 0;
}
