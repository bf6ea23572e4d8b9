/*
 * Passes the answer of an invocation to its sink at most once, and lets an in-process caller wait
 * for that answer. Copies of a Responder share one Shared, whose flag decides which call gets
 * through. RecordingSink stores what arrives under a mutex and wakes its waiters.
 */
#include "shell/ipc.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace corvanta::shell {

struct Responder::Shared {
  std::shared_ptr<ReplySink> sink;
  std::atomic<bool> answered{false};
  // exchange returns the previous value in one atomic step, so of several threads answering
  // together just one gets true.
  bool claim() { return !answered.exchange(true); }
};

Responder::Responder(std::shared_ptr<ReplySink> sink) : s_(std::make_shared<Shared>()) { s_->sink = std::move(sink); }

void Responder::resolve(Json value) const {
  if (s_ && s_->claim() && s_->sink) s_->sink->resolve(std::move(value));
}
void Responder::resolve_bytes(std::string bytes) const {
  if (s_ && s_->claim() && s_->sink) s_->sink->resolve_bytes(std::move(bytes));
}
void Responder::reject(Json error) const {
  if (s_ && s_->claim() && s_->sink) s_->sink->reject(std::move(error));
}
bool Responder::answered() const { return s_ && s_->answered.load(); }

struct RecordingSink::Impl {
  std::mutex m;
  std::condition_variable cv;
  std::optional<Answer> answer;
};

std::shared_ptr<RecordingSink::Impl> RecordingSink::make_impl() { return std::make_shared<Impl>(); }

void RecordingSink::resolve(Json value) {
  std::lock_guard l(impl_->m);
  impl_->answer = Answer{true, false, std::move(value), {}};
  impl_->cv.notify_all();
}
void RecordingSink::resolve_bytes(std::string bytes) {
  std::lock_guard l(impl_->m);
  impl_->answer = Answer{true, true, nullptr, std::move(bytes)};
  impl_->cv.notify_all();
}
void RecordingSink::reject(Json error) {
  std::lock_guard l(impl_->m);
  impl_->answer = Answer{false, false, std::move(error), {}};
  impl_->cv.notify_all();
}
RecordingSink::Answer RecordingSink::wait() {
  std::unique_lock l(impl_->m);
  // The predicate covers an answer that came before the wait as well as spurious wake-ups.
  impl_->cv.wait(l, [&] { return impl_->answer.has_value(); });
  // Returns a copy, so the stored answer stays for later calls.
  return *impl_->answer;
}
bool RecordingSink::has_answer() {
  std::lock_guard l(impl_->m);
  return impl_->answer.has_value();
}

}  // namespace corvanta::shell
