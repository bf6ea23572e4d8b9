/*
 * Validates, repairs, decodes and trims UTF-8 text. Validation and lossy conversion share one
 * strict scanner, which reports either a whole sequence or how many bad bytes to skip. The decoder
 * checks nothing, so it and the trimming built on it need text that has already passed validation
 * or conversion. The functions keep no state between calls.
 */
#include "common/utf8.h"

namespace corvanta::utf8 {
namespace {

// Length of the well-formed sequence at `pos`, or 0 with `bad_len` set to the length of the
// maximal ill-formed subpart (at least 1).
size_t sequence_length(std::string_view s, size_t pos, size_t& bad_len) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(pos);
  bad_len = 1;
  if (c < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 could only start overlong forms, and F5 to FF lie above U+10FFFF, so these fall
  // through to the failing branch along with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    // Only the second byte has a narrowed range: E0 and F0 raise the lower bound to exclude
    // overlong forms, ED lowers the upper one to exclude surrogates, and F4 to stop at U+10FFFF.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < need; ++k) {
    if (pos + k >= s.size()) {
      bad_len = k;
      return 0;
    }
    unsigned char d = b(pos + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      // The byte at k is not part of the bad run, since it may start a character itself: E2 82 41
      // gives 2, and the scan resumes at 41.
      bad_len = k;
      return 0;
    }
  }
  return need;
}

}  // namespace

std::optional<size_t> first_invalid(std::string_view bytes) {
  size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    size_t n = sequence_length(bytes, pos, bad);
    if (n == 0) return pos;
    pos += n;
  }
  return std::nullopt;
}

std::string to_valid_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    size_t n = sequence_length(bytes, pos, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      pos += bad;
    } else {
      out.append(bytes.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

// Trusts the lead byte for the length and never checks continuation bytes. Bytes past the end read
// as 0, but pos still advances by the full length. C3 A9 gives (3 << 6) | 0x29 = U+00E9.
char32_t next(std::string_view s, size_t& pos) {
  auto b = [&](size_t i) -> char32_t { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  char32_t c = b(pos);
  if (c < 0x80) {
    pos += 1;
    return c;
  }
  if (c < 0xE0) {
    char32_t cp = ((c & 0x1F) << 6) | (b(pos + 1) & 0x3F);
    pos += 2;
    return cp;
  }
  if (c < 0xF0) {
    char32_t cp = ((c & 0x0F) << 12) | ((b(pos + 1) & 0x3F) << 6) | (b(pos + 2) & 0x3F);
    pos += 3;
    return cp;
  }
  char32_t cp = ((c & 0x07) << 18) | ((b(pos + 1) & 0x3F) << 12) | ((b(pos + 2) & 0x3F) << 6) | (b(pos + 3) & 0x3F);
  pos += 4;
  return cp;
}

// Does not reject surrogates or values above U+10FFFF, so the caller must pass a real character.
// U+20AC becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Returns 0 when the first character is longer than the limit: a two-byte character with limit 1
// gives 0.
size_t boundary_at_or_before(std::string_view text, size_t limit) {
  if (limit >= text.size()) return text.size();
  size_t cut = limit;
  // Continuation bytes are 10xxxxxx; step back to the lead byte of the divided character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string_view trim_white_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t p = start;
    if (!is_white_space(next(text, p))) break;
    start = p;
  }
  // Decoding only runs forwards, so the end is found by remembering the position after the last
  // non-blank character; white space between words is kept. The result is a view into the caller's
  // text and must not outlive it.
  size_t end = start;
  size_t p = start;
  while (p < text.size()) {
    char32_t cp = next(text, p);
    if (!is_white_space(cp)) end = p;
  }
  return text.substr(start, end - start);
}

}  // namespace corvanta::utf8
