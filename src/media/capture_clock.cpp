/*
 * Backs the capture clock with the steady clock, which does not jump when the system time is
 * changed, and writes error lines straight to the standard error descriptor.
 */
#include "media/capture_clock.h"

#include <unistd.h>

#include <thread>

namespace corvanta::media {
namespace {

class SystemClock : public CaptureClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void sleep(std::chrono::nanoseconds d) override { std::this_thread::sleep_for(d); }
};

}  // namespace

std::shared_ptr<CaptureClock> system_capture_clock() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

void print_error_line(const std::string& line) {
  std::string text = line + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  // A write may take part of the text, so each pass continues after the bytes already accepted.
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace corvanta::media
