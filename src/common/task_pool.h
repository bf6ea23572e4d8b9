#pragma once
// A small worker pool for blocking work (downloads, HTTP requests, file operations) so the event
// loop never waits on the network or the disk.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvanta {

class TaskPool {
 public:
  explicit TaskPool(unsigned threads = 0);
  ~TaskPool();  // finishes queued tasks, then joins
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues fn. When every worker is busy a new worker is added (up to a ceiling) so a slow task
  // (a large download) never starves short ones.
  void spawn(std::function<void()> fn);

 private:
  void worker();
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> q_;
  std::vector<std::thread> threads_;
  unsigned idle_ = 0;
  unsigned max_;
  bool stop_ = false;
};

}  // namespace corvanta
