#pragma once
// Case folding and trimming for protocol texts: header names, schemes, hosts, media types.
#include <string>
#include <string_view>

namespace corvanta {

// Lower-cases ASCII letters only, whatever the process locale: these texts are compared as ASCII.
std::string ascii_lower(std::string_view s);

// The value of one hexadecimal digit, or -1 for any other character.
inline int hex_digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// `s` without the leading and trailing characters that are in `blanks`.
std::string_view trim(std::string_view s, std::string_view blanks = " \t");

}  // namespace corvanta
