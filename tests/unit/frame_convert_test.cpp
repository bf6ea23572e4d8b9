// Camera frames turned into RGB pictures, and the frame payload text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base64.h"
#include "common/jpeg.h"
#include "media/frame_convert.h"
#include "media/frame_payload.h"

namespace corvanta::media {
namespace {

using platform::CameraFrame;
using platform::FrameFormat;
using Bytes = std::vector<std::uint8_t>;

TEST(FrameConvert, StudioSwingYuv) {
  struct Case {
    int y, u, v;
    std::array<std::uint8_t, 3> rgb;
  };
  const Case cases[] = {
      {16, 128, 128, {0, 0, 0}},        {235, 128, 128, {255, 255, 255}}, {255, 128, 128, {255, 255, 255}},
      {128, 128, 128, {130, 130, 130}}, {81, 90, 240, {255, 0, 0}},       {0, 0, 0, {0, 135, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(yuv_to_rgb(c.y, c.u, c.v), c.rgb) << c.y << "," << c.u << "," << c.v;
}

TEST(FrameConvert, PixelFormats) {
  struct Case {
    const char* what;
    CameraFrame frame;
    Bytes rgb;
  };
  const Case cases[] = {
      {"YUYV black pair", {2, 1, FrameFormat::kYuyv, {16, 128, 16, 128}}, {0, 0, 0, 0, 0, 0}},
      {"YUYV white pair", {2, 1, FrameFormat::kYuyv, {235, 128, 235, 128}}, {255, 255, 255, 255, 255, 255}},
      {"YUYV grey pair", {2, 1, FrameFormat::kYuyv, {128, 128, 128, 128}}, {130, 130, 130, 130, 130, 130}},
      {"YUYV shares chroma, keeps each luma", {2, 1, FrameFormat::kYuyv, {16, 128, 235, 128}}, {0, 0, 0, 255, 255, 255}},
      {"BGR reversed", {1, 1, FrameFormat::kBgr, {10, 20, 30}}, {30, 20, 10}},
      {"BGR incomplete group zeroed", {1, 1, FrameFormat::kBgr, {10, 20, 30, 40}}, {30, 20, 10, 0}},
      {"RGB unchanged", {1, 1, FrameFormat::kRgb, {1, 2, 3}}, {1, 2, 3}},
      {"grey widened", {2, 1, FrameFormat::kGrey, {7, 200}}, {7, 7, 7, 200, 200, 200}},
  };
  for (const auto& c : cases) {
    auto r = camera_frame_to_rgb(c.frame);
    ASSERT_TRUE(r) << c.what << ": " << r.error();
    EXPECT_EQ(*r, c.rgb) << c.what;
  }
}

TEST(FrameConvert, Nv12TakesChromaPerTwoByTwoBlock) {
  // 4x2: luma row 0 = 16,235,16,235; row 1 = 235,...; chroma: block 0 neutral, block 1 red-ish.
  CameraFrame f{4, 2, FrameFormat::kNv12, {16, 235, 16, 235, 235, 235, 81, 81, 128, 128, 90, 240}};
  auto r = camera_frame_to_rgb(f);
  ASSERT_TRUE(r) << r.error();
  auto px = [&](int x, int y) {
    auto* p = &(*r)[(std::size_t(y) * 4 + x) * 3];
    return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(px(0, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(px(1, 0), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(px(1, 1), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(px(2, 1), yuv_to_rgb(81, 90, 240));
  EXPECT_EQ(px(3, 1), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(px(2, 0), yuv_to_rgb(16, 90, 240));
}

TEST(FrameConvert, RefusedFrames) {
  struct Case {
    const char* what;
    CameraFrame frame;
  };
  const Case cases[] = {
      {"YUYV not a multiple of 4", {1, 1, FrameFormat::kYuyv, {16, 128, 16, 128, 16, 128}}},
      {"NV12 odd width", {3, 2, FrameFormat::kNv12, Bytes(9)}},
      {"NV12 odd height", {2, 3, FrameFormat::kNv12, Bytes(9)}},
      {"NV12 byte count", {2, 2, FrameFormat::kNv12, Bytes(7)}},
      {"YUYV fewer pixels than reported", {4, 2, FrameFormat::kYuyv, Bytes(8, 128)}},
      {"RGB short", {2, 2, FrameFormat::kRgb, Bytes(11)}},
      {"size too large for 64 bits", {0xFFFFFFFFu, 0xFFFFFFFFu, FrameFormat::kRgb, Bytes(3)}},
      {"MJPEG garbage", {2, 2, FrameFormat::kMjpeg, {1, 2, 3}}},
  };
  for (const auto& c : cases) {
    auto r = camera_frame_to_rgb(c.frame);
    EXPECT_FALSE(r) << c.what;
    if (!r) EXPECT_FALSE(r.error().empty()) << c.what;
  }
}

TEST(FrameConvert, MjpegKeepsTheReportedSize) {
  Bytes px(16 * 16 * 3, 0);
  for (std::size_t i = 0; i < px.size(); i += 3) px[i] = 250;
  auto jpeg = *encode_rgb_jpeg(px, 16, 16, 90);
  // The frame claims a smaller size than its JPEG: rows come from the start of the decoded data.
  auto r = camera_frame_to_rgb(CameraFrame{8, 4, FrameFormat::kMjpeg, jpeg});
  ASSERT_TRUE(r) << r.error();
  EXPECT_GE(r->size(), 8u * 4 * 3);
  EXPECT_NEAR((*r)[0], 250, 4);
  // A frame claiming more pixels than its JPEG holds cannot be a picture of that size.
  EXPECT_FALSE(camera_frame_to_rgb(CameraFrame{32, 32, FrameFormat::kMjpeg, jpeg}));
}

TEST(FramePayload, PrefixAndPaddedBase64) {
  struct Case {
    Bytes jpeg;
    std::string payload;
  };
  const Case cases[] = {
      {{0xFF}, "data:image/jpeg;base64,/w=="},
      {{0xFF, 0xD8}, "data:image/jpeg;base64,/9g="},
      {{0xFF, 0xD8, 0xFF}, "data:image/jpeg;base64,/9j/"},
      {{}, "data:image/jpeg;base64,"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_frame_payload(c.jpeg), c.payload);

  Bytes big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 31);
  auto text = make_frame_payload(big);
  EXPECT_EQ(text.size(), 23 + 4 * ((big.size() + 2) / 3));
  auto back = base64_decode(std::string_view(text).substr(23));
  ASSERT_TRUE(back);
  EXPECT_EQ(Bytes(back->begin(), back->end()), big);
}

}  // namespace
}  // namespace corvanta::media
