/*
 * Runs queued jobs on threads that are added on demand and kept until destruction; queue, idle
 * count and stop flag are shared under m_.
 */
#include "common/task_pool.h"

namespace corvanta {

TaskPool::TaskPool(unsigned threads) {
  unsigned hw = std::thread::hardware_concurrency();
  max_ = threads ? threads : (hw < 4 ? 64 : hw * 16);
}

TaskPool::~TaskPool() {
  {
    std::lock_guard l(m_);
    stop_ = true;
  }
  cv_.notify_all();
  // Joined without holding m_, which the workers need to drain the queue.
  for (auto& t : threads_) t.join();
}

void TaskPool::spawn(std::function<void()> fn) {
  std::lock_guard l(m_);
  q_.push_back(std::move(fn));
  if (idle_ == 0 && threads_.size() < max_) {
    threads_.emplace_back([this] { worker(); });
  } else {
    cv_.notify_one();
  }
}

void TaskPool::worker() {
  std::unique_lock l(m_);
  for (;;) {
    ++idle_;
    cv_.wait(l, [&] { return stop_ || !q_.empty(); });
    --idle_;
    if (q_.empty()) return;  // stopping and drained
    auto fn = std::move(q_.front());
    q_.pop_front();
    // Unlocked while the job runs, so others can queue and take work.
    l.unlock();
    fn();
    l.lock();
  }
}

}  // namespace corvanta
