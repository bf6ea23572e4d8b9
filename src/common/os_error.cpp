#include "common/os_error.h"

#include <cerrno>
#include <cstring>

namespace corvanta {

std::string os_error_text(int code) {
  char buf[256];
  // GNU strerror_r returns the message (possibly not in buf); it is thread-safe, unlike strerror.
  const char* msg = strerror_r(code, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace corvanta
