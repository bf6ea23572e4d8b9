#pragma once
// JPEG encoding and decoding with libjpeg-turbo.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"

namespace corvanta {

// Encodes a packed 8-bit RGB picture (rows top to bottom, no gaps) as one baseline JFIF file:
// YCbCr without chroma subsampling (1x1 on every component), the standard quantisation tables
// scaled by `quality` (0 counts as 1, above 100 as 100) and the standard Huffman tables.
// Bytes past width*height*3 are ignored. Nothing when the picture is too short, a side is 0 or
// too large, or the encoder fails.
std::optional<std::vector<std::uint8_t>> encode_rgb_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                         std::uint32_t height, std::uint8_t quality);

struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width*height*3
};

// Decodes one JPEG to packed RGB at its own size. Warnings (corrupt data, a truncated stream)
// are silent and leave whatever the decoder filled in; a fatal error gives the decoder's message.
Result<RgbImage> decode_jpeg_rgb(std::span<const std::uint8_t> jpeg);

}  // namespace corvanta
