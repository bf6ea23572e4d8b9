#pragma once
// UTF-8 helpers: validation, lossy decoding, code-point walking and the Unicode White_Space set.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta::utf8 {

// Offset of the first byte that does not start a well-formed sequence, or nullopt when the whole
// text is well-formed UTF-8.
std::optional<size_t> first_invalid(std::string_view bytes);
inline bool valid(std::string_view bytes) { return !first_invalid(bytes); }

// Replaces each maximal ill-formed subpart with U+FFFD (the Unicode Standard's recommended
// substitution), so the result is always valid.
std::string to_valid_lossy(std::string_view bytes);

// Decodes the code point starting at `pos` of valid UTF-8; advances pos past it.
char32_t next(std::string_view text, size_t& pos);
// Appends the UTF-8 encoding of cp.
void append(std::string& out, char32_t cp);

// Largest cut <= limit that does not fall inside a multi-byte character of valid UTF-8.
size_t boundary_at_or_before(std::string_view text, size_t limit);

// The Unicode White_Space property.
bool is_white_space(char32_t cp);
bool is_blank(std::string_view text);  // empty or White_Space only
std::string_view trim_white_space(std::string_view text);

}  // namespace corvanta::utf8
