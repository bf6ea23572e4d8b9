/*
 * Checks that encoding and strict decoding undo each other and that malformed text is refused.
 */
#include <gtest/gtest.h>

#include "common/base64.h"

namespace corvanta {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00\x3f", 4), "//4APw=="},
  };
  for (auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded);
    auto back = base64_decode(encoded);
    ASSERT_TRUE(back.ok()) << encoded;
    EXPECT_EQ(*back, plain);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // The lengths cover each padding case: 255 divides by 3 and needs none, 256 leaves one byte and
  // ends in "==", 254 leaves two and ends in "=".
  for (size_t len : {255u, 256u, 254u}) {
    auto back = base64_decode(base64_encode(all.substr(0, len)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, all.substr(0, len));
  }
}

TEST(Base64, RejectsMalformedText) {
  // "Zh==" and "Zm9=" are padded correctly but have nonzero leftover bits: h is 33, or 100001, and
  // its low four bits must be zero.
  for (const char* bad : {"Zg=", "Zg", "Z===", "=Zg=", "Zg==Zg==", "Zm9v\n", "Zm-v", "Zh==", "Zm9=", "Zg=a"}) {
    EXPECT_FALSE(base64_decode(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace corvanta
