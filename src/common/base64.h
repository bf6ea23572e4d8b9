#pragma once
// Standard base64 alphabet with '=' padding (RFC 4648 section 4).
#include <string>
#include <string_view>

#include "common/result.h"

namespace corvanta {

std::string base64_encode(std::string_view bytes);

// Strict: the length must be a multiple of four, padding only at the end, no whitespace,
// and unused bits of the final group must be zero.
Result<std::string> base64_decode(std::string_view text);

}  // namespace corvanta
