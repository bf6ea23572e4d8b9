/*
 * Turns a camera frame into packed RGB by choosing a converter from the frame's format. The YUV
 * converters check their input length before indexing into it and share one integer pixel formula.
 * Whatever the format, the result then passes a common size check, so a caller can read
 * width*height*3 bytes without testing again.
 */
#include "media/frame_convert.h"

#include <algorithm>
#include <string>

#include "common/jpeg.h"

namespace corvanta::media {
namespace {

std::uint8_t clamp8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

Result<std::vector<std::uint8_t>> yuyv_to_rgb(const std::vector<std::uint8_t>& in) {
  // Four bytes carry two pixels, so a remainder would make the loop read past the end.
  if (in.size() % 4 != 0)
    return err("YUYV frame of " + std::to_string(in.size()) + " bytes is not a whole number of pixel pairs");
  // Four input bytes become six output bytes: 8 bytes hold 4 pixels and give 12.
  std::vector<std::uint8_t> out(in.size() / 4 * 6);
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < in.size(); i += 4) {
    // Both pixels of a pair have their own brightness, bytes 0 and 2, and share the colour bytes 1
    // and 3.
    auto a = yuv_to_rgb(in[i], in[i + 1], in[i + 3]);
    auto b = yuv_to_rgb(in[i + 2], in[i + 1], in[i + 3]);
    o = std::copy(a.begin(), a.end(), o);
    o = std::copy(b.begin(), b.end(), o);
  }
  return out;
}

Result<std::vector<std::uint8_t>> nv12_to_rgb(const std::vector<std::uint8_t>& in, std::uint32_t w, std::uint32_t h) {
  if (w % 2 != 0 || h % 2 != 0)
    return err("NV12 frame of " + std::to_string(w) + "x" + std::to_string(h) + " has an odd side");
  std::uint64_t pixels = std::uint64_t(w) * h;
  if (in.size() != pixels * 3 / 2)
    return err("NV12 frame has " + std::to_string(in.size()) + " bytes, " + std::to_string(w) + "x" + std::to_string(h) +
               " needs " + std::to_string(pixels * 3 / 2));
  std::vector<std::uint8_t> out(pixels * 3);
  const std::uint8_t* chroma = in.data() + pixels;
  std::uint8_t* o = out.data();
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* luma = in.data() + std::size_t(y) * w;
    // One colour row serves two picture rows and one byte pair serves two columns. In a 4x2 frame
    // the colour data starts at byte 8, so pixel x=3, y=1 uses luma byte 7 and colour bytes 10 and
    // 11.
    const std::uint8_t* uv = chroma + std::size_t(y / 2) * w;
    for (std::uint32_t x = 0; x < w; ++x) {
      auto px = yuv_to_rgb(luma[x], uv[(x / 2) * 2], uv[(x / 2) * 2 + 1]);
      o = std::copy(px.begin(), px.end(), o);
    }
  }
  return out;
}

std::vector<std::uint8_t> grey_to_rgb(const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out(in.size() * 3);
  for (std::size_t i = 0; i < in.size(); ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[i];
  return out;
}

std::vector<std::uint8_t> bgr_to_rgb(const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out(in.size(), 0);  // an incomplete last group stays zero
  for (std::size_t i = 0; i + 3 <= in.size(); i += 3) {
    out[i] = in[i + 2];
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i];
  }
  return out;
}

}  // namespace

std::array<std::uint8_t, 3> yuv_to_rgb(int y, int u, int v) {
  // The factors are scaled by 256, and adding 128 rounds before the shift. With u = v = 128, y =
  // 235 gives (298*219 + 128) >> 8 = 255 and y = 16 gives 0; y = 255 gives 278, which the clamp
  // brings back to 255.
  const int c = y - 16, d = u - 128, e = v - 128;
  return {clamp8((298 * c + 409 * e + 128) >> 8), clamp8((298 * c - 100 * d - 208 * e + 128) >> 8),
          clamp8((298 * c + 516 * d + 128) >> 8)};
}

Result<std::vector<std::uint8_t>> camera_frame_to_rgb(const platform::CameraFrame& frame) {
  using platform::FrameFormat;
  Result<std::vector<std::uint8_t>> rgb = std::vector<std::uint8_t>();
  switch (frame.format) {
    case FrameFormat::kMjpeg: {
      auto image = decode_jpeg_rgb(frame.bytes);
      if (!image) return std::move(image).take_error();
      rgb = std::move(image->pixels);
      break;
    }
    case FrameFormat::kYuyv: rgb = yuyv_to_rgb(frame.bytes); break;
    case FrameFormat::kNv12: rgb = nv12_to_rgb(frame.bytes, frame.width, frame.height); break;
    case FrameFormat::kGrey: rgb = grey_to_rgb(frame.bytes); break;
    case FrameFormat::kRgb: rgb = frame.bytes; break;
    case FrameFormat::kBgr: rgb = bgr_to_rgb(frame.bytes); break;
  }
  if (!rgb) return rgb;
  std::uint64_t need = 0;
  // A product too large for 64 bits counts as too little data. Extra bytes are accepted and kept:
  // 640x480 needs 921600, and a longer buffer passes unchanged.
  if (__builtin_mul_overflow(std::uint64_t(frame.width) * 3, std::uint64_t(frame.height), &need) || rgb->size() < need)
    return err("frame holds " + std::to_string(rgb->size()) + " RGB bytes, " + std::to_string(frame.width) + "x" +
               std::to_string(frame.height) + " needs more");
  return rgb;
}

}  // namespace corvanta::media
