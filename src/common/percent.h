#pragma once
// Percent-decoding in a single pass: "%XY" with two hex digits gives that byte; anything else,
// including a malformed escape, stands for itself. Decoded output is never decoded again.
#include <string>
#include <string_view>

namespace corvanta {

std::string percent_decode(std::string_view text, bool plus_as_space = false);

// Percent-encodes every byte that is not in `keep` and not an ASCII alphanumeric.
std::string percent_encode(std::string_view bytes, std::string_view keep = "-._~");

}  // namespace corvanta
