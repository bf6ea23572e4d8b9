#pragma once
// Leaves a guarded slot poisoned, as a thread that threw while holding its lock would.
#include <stdexcept>

namespace corvanta::testing {

void poison(auto& slot) {
  try {
    auto g = slot.lock();
    throw std::runtime_error("poison");
  } catch (...) {
  }
}

}  // namespace corvanta::testing
