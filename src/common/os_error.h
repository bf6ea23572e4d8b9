#pragma once
// Texts of operating-system errors in the form the interface shows: the system's message for the
// code followed by " (os error N)".
#include <string>

namespace corvanta {

std::string os_error_text(int code);
// For the calling thread's current errno.
std::string last_os_error_text();

}  // namespace corvanta
