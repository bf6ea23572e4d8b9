// JPEG encoding settings and decoding behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/jpeg.h"

namespace corvanta {
namespace {

// Channel values wrap at 256, so x = 37 gives red 259 - 256 = 3. The sharp jumps this causes are
// harmless here, because tests using this image compare streams, headers or sizes and not decoded
// colours.
std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &px[(std::size_t(y) * w + x) * 3];
      p[0] = std::uint8_t(x * 7), p[1] = std::uint8_t(y * 5), p[2] = std::uint8_t(x + y);
    }
  return px;
}

struct Marker {
  std::uint8_t code;
  std::vector<std::uint8_t> body;
};

// The markers before the entropy-coded data.
std::vector<Marker> header_markers(const std::vector<std::uint8_t>& j) {
  std::vector<Marker> out;
  // Skips the two-byte start-of-image marker, which has no length field.
  std::size_t i = 2;
  while (i + 4 <= j.size() && j[i] == 0xFF) {
    std::uint8_t code = j[i + 1];
    // The big-endian length counts its own two bytes but not the marker's. A length of 67
    // therefore leaves a 65-byte body, and the next marker starts 69 bytes after this one.
    std::size_t len = (std::size_t(j[i + 2]) << 8) | j[i + 3];
    out.push_back({code, std::vector<std::uint8_t>(j.begin() + i + 4, j.begin() + i + 2 + len)});
    // Start of scan is the last segment that can be walked by length; compressed data follows it
    // directly.
    if (code == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

// The Annex K tables in natural order.
constexpr std::array<int, 64> kLuma = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChroma = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                         24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                         99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                         99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Maps a position in the stored zigzag order to its natural row-by-row index: the third stored
// entry (k = 2) belongs at index 8, the start of the second row.
constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Recomputes the expected table with libjpeg's quality formula. Quality 60 gives s = 80, so a base
// entry of 16 becomes (16 * 80 + 50) / 100 = 13. Raising quality 0 to 1 first also keeps the
// division by q defined.
std::array<int, 64> scaled(const std::array<int, 64>& t, int quality) {
  int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  int s = q < 50 ? 5000 / q : 200 - 2 * q;
  std::array<int, 64> out{};
  // The lower bound matters at quality 100, where s is 0 and each entry would come out as 0; the
  // upper bound keeps entries within 8 bits.
  for (int i = 0; i < 64; ++i) out[i] = std::clamp((t[i] * s + 50) / 100, 1, 255);
  return out;
}

// Table id -> entries in natural order, from every DQT segment.
std::map<int, std::array<int, 64>> quant_tables(const std::vector<Marker>& markers) {
  std::map<int, std::array<int, 64>> out;
  for (auto& m : markers) {
    if (m.code != 0xDB) continue;
    // One segment may carry several tables back to back, each made of one id byte and 64 entries.
    for (std::size_t i = 0; i + 65 <= m.body.size(); i += 65) {
      // The high four bits give the precision. Non-zero would mean two-byte entries, and the
      // 65-byte step would no longer line up.
      EXPECT_EQ(m.body[i] >> 4, 0) << "8-bit tables only";
      std::array<int, 64> t{};
      for (int k = 0; k < 64; ++k) t[kZigzag[k]] = m.body[i + 1 + k];
      out[m.body[i] & 0x0F] = t;
    }
  }
  return out;
}

TEST(JpegEncode, InputLengthAndSizeRules) {
  const auto px = gradient(16, 8);
  struct Case {
    const char* what;
    std::size_t bytes;
    std::uint32_t w, h;
    bool encodes;
  };
  const Case cases[] = {
      {"exact length", 16 * 8 * 3, 16, 8, true},    {"one byte short", 16 * 8 * 3 - 1, 16, 8, false},
      {"zero width, empty list", 0, 0, 8, false},   {"zero height, bytes present", 16 * 8 * 3, 16, 0, false},
      {"width 65536", 16 * 8 * 3, 65536, 0, false},
  };
  for (const auto& c : cases) {
    // The span may cover less than the image but never more, so each byte count in the table must
    // stay within the 384 bytes of px.
    auto j = encode_rgb_jpeg(std::span(px.data(), c.bytes), c.w, c.h, 75);
    EXPECT_EQ(j.has_value(), c.encodes) << c.what;
  }
}

TEST(JpegEncode, OverflowingSizeIsRefusedWithoutAllocating) {
  // Twelve bytes hold only four pixels. In 32-bit arithmetic 65536 * 65536 wraps to 0, which even
  // this short list would satisfy, so the size check has to be done in wider arithmetic.
  std::vector<std::uint8_t> few(12);
  const auto max = std::numeric_limits<std::uint32_t>::max();
  EXPECT_FALSE(encode_rgb_jpeg(few, max, max, 60));
  // 65536 * 3 * 65536 fits in 64 bits but is far more than the list holds.
  EXPECT_FALSE(encode_rgb_jpeg(few, 65536, 65536, 60));
}

TEST(JpegEncode, TrailingBytesAreIgnored) {
  auto px = gradient(9, 7);
  auto plain = encode_rgb_jpeg(px, 9, 7, 75);
  // The image needs 9 * 7 * 3 = 189 bytes, so these five lie past its last pixel and must leave
  // the output identical byte for byte.
  px.insert(px.end(), {1, 2, 3, 4, 5});
  auto padded = encode_rgb_jpeg(px, 9, 7, 75);
  ASSERT_TRUE(plain && padded);
  EXPECT_EQ(*plain, *padded);
}

TEST(JpegEncode, BaselineJfifFullResolutionChroma) {
  // With 8x8 blocks, 33x17 leaves one pixel over in each direction.
  auto px = gradient(33, 17);  // partial blocks on both edges
  auto j = encode_rgb_jpeg(px, 33, 17, 60);
  ASSERT_TRUE(j);
  ASSERT_GE(j->size(), 4u);
  EXPECT_EQ((*j)[0], 0xFF);
  EXPECT_EQ((*j)[1], 0xD8);
  EXPECT_EQ((*j)[j->size() - 2], 0xFF);
  EXPECT_EQ((*j)[j->size() - 1], 0xD9);

  auto markers = header_markers(*j);
  bool jfif = false, sof0 = false;
  for (auto& m : markers) {
    // The identifier includes its terminating zero, hence the explicit length of 5 in the
    // comparison; a plain literal would stop at four characters.
    if (m.code == 0xE0)
      jfif = m.body.size() >= 5 && std::string(m.body.begin(), m.body.begin() + 5) == std::string("JFIF\0", 5);
    EXPECT_FALSE(m.code == 0xC1 || m.code == 0xC2) << "not baseline";
    if (m.code != 0xC0) continue;
    sof0 = true;
    // Six fixed bytes, then id, sampling and table number for each of three components. Stopping
    // here on a mismatch protects the indexing below.
    ASSERT_EQ(m.body.size(), 6u + 3 * 3);
    EXPECT_EQ(m.body[0], 8);                      // precision
    EXPECT_EQ((m.body[1] << 8) | m.body[2], 17);  // height
    EXPECT_EQ((m.body[3] << 8) | m.body[4], 33);  // width
    EXPECT_EQ(m.body[5], 3);                      // components
    const int tables[3] = {0, 1, 1};
    for (int c = 0; c < 3; ++c) {
      // Horizontal and vertical factors are both 1 for each component, so chroma is not
      // subsampled.
      EXPECT_EQ(m.body[6 + 3 * c + 1], 0x11) << "component " << c << " sampling";
      EXPECT_EQ(m.body[6 + 3 * c + 2], tables[c]) << "component " << c << " table";
    }
  }
  EXPECT_TRUE(jfif);
  EXPECT_TRUE(sof0);
}

TEST(JpegEncode, QuantisationTablesFollowTheQualityScale) {
  auto px = gradient(8, 8);
  // Includes both ends of the scale and values outside it: 0 must give the same tables as 1, and
  // 200 the same as 100. All fit the 8-bit parameter.
  for (int quality : {60, 75, 0, 1, 100, 200}) {
    auto j = encode_rgb_jpeg(px, 8, 8, static_cast<std::uint8_t>(quality));
    ASSERT_TRUE(j) << quality;
    auto tables = quant_tables(header_markers(*j));
    int expected_q = quality > 100 ? 100 : quality;
    EXPECT_EQ(tables[0], scaled(kLuma, expected_q)) << "luma at quality " << quality;
    EXPECT_EQ(tables[1], scaled(kChroma, expected_q)) << "chroma at quality " << quality;
  }
}

// Both rows hold exactly the bytes their width needs, so the second refusal is due to the side
// length and not to missing input.
TEST(JpegEncode, LargestSideIsLimitedByTheEncoder) {
  // libjpeg-turbo refuses sides above 65500 although the frame header could hold 65535.
  std::vector<std::uint8_t> row(65500 * 3, 128);
  EXPECT_TRUE(encode_rgb_jpeg(row, 65500, 1, 60));
  std::vector<std::uint8_t> wider(65535 * 3, 128);
  EXPECT_FALSE(encode_rgb_jpeg(wider, 65535, 1, 60));
}

TEST(JpegDecode, RoundTripKeepsSizeAndColour) {
  std::vector<std::uint8_t> px(24 * 16 * 3);
  // One flat colour leaves no detail for quantisation to remove, which is what makes the tight
  // tolerance of 4 per channel below reasonable.
  for (std::size_t i = 0; i < px.size(); i += 3) px[i] = 200, px[i + 1] = 40, px[i + 2] = 90;
  auto j = encode_rgb_jpeg(px, 24, 16, 90);
  ASSERT_TRUE(j);
  auto img = decode_jpeg_rgb(*j);
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->width, 24u);
  EXPECT_EQ(img->height, 16u);
  ASSERT_EQ(img->pixels.size(), px.size());
  for (std::size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(img->pixels[i], px[i], 4) << i;
}

TEST(JpegDecode, DamagedStreams) {
  auto j = *encode_rgb_jpeg(gradient(128, 128), 128, 128, 75);
  // A stream cut inside its image data only warns: the decoder fills in the rest.
  std::vector<std::uint8_t> cut(j.begin(), j.end() - j.size() / 4);
  // The headers sit in the part that is kept, so the full dimensions are known and the result must
  // still have 128 * 128 * 3 bytes.
  auto partial = decode_jpeg_rgb(cut);
  ASSERT_TRUE(partial) << partial.error();
  EXPECT_EQ(partial->pixels.size(), 128u * 128 * 3);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Twenty bytes end before any frame header, so unlike the cut above there are no dimensions to
  // fill in.
  std::vector<std::uint8_t> header_only(j.begin(), j.begin() + 20);
  // These inputs never reach image data, so decoding must fail with a message. An end marker
  // straight after the start marker is a readable stream that still contains no image.
  const Case fatal[] = {
      {"empty", {}},
      {"not a JPEG", {'h', 'e', 'l', 'l', 'o', 0, 1, 2}},
      {"image start only", {0xFF, 0xD8}},
      {"tables only", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"header cut short", header_only},
  };
  for (const auto& c : fatal) {
    auto r = decode_jpeg_rgb(c.bytes);
    EXPECT_FALSE(r) << c.what;
    // The message is read only after a failure, since a successful result carries no error.
    if (!r) EXPECT_FALSE(r.error().empty()) << c.what;
  }
}

}  // namespace
}  // namespace corvanta
