// Placeholder start-up; the real one assembles the shell (see lib/run.h).
#include "lib/run.h"

#include <cstdio>

namespace corvanta {

int run(int, char**) {
  std::fprintf(stderr, "corvanta: start-up not built yet\n");
  return 1;
}

}  // namespace corvanta
