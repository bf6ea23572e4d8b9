/*
 * Checks percent coding and UTF-8 helpers with tables of inputs and exact expected bytes.
 * Malformed input is never an error here: a broken escape stays as it is, and invalid UTF-8 turns
 * into replacement characters.
 */
#include <gtest/gtest.h>

#include "common/percent.h"
#include "common/utf8.h"

namespace corvanta {
namespace {

TEST(PercentDecode, DecodesInOnePassAndKeepsMalformedEscapes) {
  struct Case {
    const char* in;
    // Whether a plus sign stands for a space. An escaped plus (%2B) stays a plus even then.
    bool plus;
    std::string out;
  } cases[] = {
      {"a%20b", false, "a b"},
      {"%2541", false, "%41"},  // decoded output is not decoded again
      {"100%.txt", false, "100%.txt"},
      {"50%", false, "50%"},
      {"%4", false, "%4"},
      {"%4g", false, "%4g"},
      {"%e2%82%AC", false, "\xE2\x82\xAC"},
      {"%fF", false, "\xFF"},
      {"a+b", true, "a b"},
      {"a+b", false, "a+b"},
      {"a%2Bb", true, "a+b"},
      {"%00", false, std::string(1, '\0')},
  };
  for (auto& c : cases) EXPECT_EQ(percent_decode(c.in, c.plus), c.out) << c.in;
}

TEST(PercentEncode, RoundTripsThroughDecode) {
  std::string all;
  // Covers every byte value, including zero and those above 0x7F.
  for (int i = 0; i < 256; ++i) all += char(i);
  std::string enc = percent_encode(all);
  // Encoded text must be printable ASCII without spaces. Where char is signed, bytes above 0x7F
  // are negative and fail the first comparison.
  for (char c : enc) EXPECT_TRUE(c > 0x20 && c < 0x7F);
  EXPECT_EQ(percent_decode(enc), all);
}

TEST(Utf8, LossyDecodingReplacesMaximalSubparts) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"\xFF.txt", "\xEF\xBF\xBD.txt"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated 3-byte sequence: one replacement
      {"\xE2\x82x", "\xEF\xBF\xBDx"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: each byte replaced
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (auto& c : cases) EXPECT_EQ(utf8::to_valid_lossy(c.in), c.out);
}

TEST(Utf8, CutsAndTrimsOnCharacterBoundaries) {
  // Three characters of three bytes each, so the boundaries are 0, 3, 6 and 9. Offset 4 falls
  // inside the second character and moves back to 3, while 100 is cut down to the length 9.
  std::string euro3 = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
  EXPECT_EQ(utf8::boundary_at_or_before(euro3, 4), 3u);
  EXPECT_EQ(utf8::boundary_at_or_before(euro3, 6), 6u);
  EXPECT_EQ(utf8::boundary_at_or_before(euro3, 100), 9u);
  // The trimmed ends hold an ideographic space, a no-break space and a tab; the space between the
  // letters stays.
  EXPECT_EQ(utf8::trim_white_space("\xE3\x80\x80 a b\xC2\xA0\t"), "a b");
  EXPECT_TRUE(utf8::is_blank("\xE2\x80\xA8\x0B"));
  EXPECT_FALSE(utf8::is_blank("\xE2\x80\x8B"));  // zero-width space is not White_Space
}

}  // namespace
}  // namespace corvanta
