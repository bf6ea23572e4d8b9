/*
 * Byte-wise helpers for ASCII text; trim returns a view into the caller's text.
 */
#include "common/ascii.h"

namespace corvanta {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s, std::string_view blanks) {
  auto b = s.find_first_not_of(blanks);
  // Text made only of blanks has no first kept character.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace corvanta
