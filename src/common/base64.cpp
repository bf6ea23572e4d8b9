/*
 * Turns bytes into base64 text and back, three bytes to four characters of six bits. Both
 * directions pack a group into a 24-bit number and cut it up again: encoding indexes kAlphabet,
 * decoding uses kReverse, which is built from kAlphabet so the two cannot disagree. Each byte
 * string has one accepted spelling, so text that decodes is what encoding its bytes gives.
 */
#include "common/base64.h"

#include <array>
#include <cstdint>

namespace corvanta {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet hold -1, which keeps them apart from 'A', whose value is 0.
constexpr std::array<int8_t, 256> make_reverse() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // char may be signed: without the uint8_t cast a byte such as 0xFF would widen to 0xFFFFFFFF
    // and overwrite its neighbours' bits.
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                 uint32_t(uint8_t(bytes[i + 2]));
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return err("Invalid base64 length");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding may only fill the last one or two places of the final group.
        if (!last || k < 2) return err("Invalid base64 padding");
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad) return err("Invalid base64 padding");
      int8_t d = kReverse[static_cast<unsigned char>(c)];
      if (d < 0) return err("Invalid base64 character");
      v[k] = d;
    }
    uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    // Bits below the decoded bytes must be zero: "QQ==" packs to 0x410000 and gives 'A', while
    // "QR==" packs to 0x411000 and is refused.
    if (pad == 2 && (n & 0xFFFF) != 0) return err("Invalid base64 padding");
    if (pad == 1 && (n & 0xFF) != 0) return err("Invalid base64 padding");
    out += char((n >> 16) & 0xFF);
    if (pad < 2) out += char((n >> 8) & 0xFF);
    if (pad < 1) out += char(n & 0xFF);
  }
  return out;
}

}  // namespace corvanta
