/*
 * Stands in for the running application, so that code written against shell::App can be tested
 * without a real window or event loop. Emitted events go into a list that tests read with events()
 * or wait_events(), and exit and restart requests are merely recorded. Posted work runs at once on
 * the caller's thread by default; with post_inline false it waits until the test calls drain().
 * One mutex guards the event list and the work queue, because both may be used from other threads.
 */
#pragma once
// A test double of the application handle: records emitted events, runs posted work on a queue the
// test drains (or inline), and keeps its folders in a temporary directory.
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/task_pool.h"
#include "shell/app.h"
#include "shell/context.h"

namespace corvanta::testing {

class FakeApp : public shell::App {
 public:
  struct Event {
    std::string name;
    shell::Json payload;
  };

  explicit FakeApp(bool post_inline = true) : post_inline_(post_inline) {
    char tmpl[] = "/tmp/corvanta-fakeapp-XXXXXX";
    root_ = mkdtemp(tmpl);
    paths_.config_dir = root_ + "/config";
    paths_.data_dir = root_ + "/data";
    paths_.cache_dir = root_ + "/cache";
    // Just a path: the three folders are created below, but no file is put here.
    paths_.executable = root_ + "/corvanta";
    for (auto* d : {&paths_.config_dir, &paths_.data_dir, &paths_.cache_dir}) std::filesystem::create_directories(*d);
  }
  ~FakeApp() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(root_, ec);
  }

  void emit(const std::string& event, const shell::Json& payload) override {
    std::lock_guard l(m_);
    events_.push_back({event, payload});
    cv_.notify_all();
  }
  // Records each event like emit, without replacing earlier ones, so tests can count them all.
  void emit_latest(const std::string& event, const shell::Json& payload) override { emit(event, payload); }

  // The label is ignored: the one window from set_window is returned, or null if none was set.
  shell::Window* window(const std::string&) override { return window_; }
  Result<shell::Window*> create_window(const shell::WindowSpec& spec) override {
    created_.push_back(spec);
    return window_;
  }

  void post(std::function<void()> fn) override {
    if (post_inline_) {
      // Runs without holding m_, so the work may itself call emit or post.
      fn();
      return;
    }
    std::lock_guard l(m_);
    posted_.push_back(std::move(fn));
    cv_.notify_all();
  }
  // Runs queued main-thread work (when not posting inline).
  void drain() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard l(m_);
        if (posted_.empty()) return;
        // Taken off the queue under the lock but run after its release, since m_ is not recursive
        // and the work may post again. Work added that way runs in the same drain, in the order
        // posted.
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
    }
  }

  TaskPool& tasks() override { return pool_; }
  void exit(int code) override { exit_code = code; }
  void restart() override { restarted = true; }
  const shell::AppPaths& paths() const override { return paths_; }
  const shell::Context& context() const override { return context_; }
  std::vector<std::string> deep_links() const override { return deep_links_; }

  std::vector<Event> events() {
    std::lock_guard l(m_);
    return events_;
  }
  // Waits until at least n events named `name` arrived or the timeout passed; returns them.
  std::vector<Event> wait_events(const std::string& name, size_t n, int timeout_ms) {
    std::unique_lock l(m_);
    auto matching = [&] {
      std::vector<Event> v;
      for (auto& e : events_)
        if (e.name == name) v.push_back(e);
      return v;
    };
    // The predicate runs with m_ held, so matching() reads events_ directly; calling events()
    // there would lock twice. After a timeout the result may hold fewer than n.
    cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return matching().size() >= n; });
    return matching();
  }

  shell::Context& mutable_context() { return context_; }
  void set_window(shell::Window* w) { window_ = w; }
  void set_deep_links(std::vector<std::string> v) { deep_links_ = std::move(v); }
  const std::string& root() const { return root_; }

  int exit_code = -1;
  bool restarted = false;
  std::vector<shell::WindowSpec> created_;

 private:
  bool post_inline_;
  std::string root_;
  shell::AppPaths paths_;
  shell::Context context_;
  shell::Window* window_ = nullptr;
  std::vector<std::string> deep_links_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Event> events_;
  std::deque<std::function<void()>> posted_;
  // Declared last and so destroyed first, while the mutex, event list and queue that tasks reach
  // through emit and post still exist.
  TaskPool pool_{8};
};

}  // namespace corvanta::testing
