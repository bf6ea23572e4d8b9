#pragma once
// The clock and sleep the capture threads pace themselves with; tests replace it with one that
// moves only when told.
#include <chrono>
#include <memory>
#include <string>

namespace corvanta::media {

class CaptureClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~CaptureClock() = default;
  virtual TimePoint now() = 0;
  virtual void sleep(std::chrono::nanoseconds d) = 0;
};

std::shared_ptr<CaptureClock> system_capture_clock();

// Writes one line to standard error in a single write, so lines of different threads never mix.
void print_error_line(const std::string& line);

}  // namespace corvanta::media
