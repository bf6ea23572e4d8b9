#pragma once
// Camera frames in their own pixel formats turned into packed 8-bit RGB pictures.
#include <array>
#include <cstdint>
#include <vector>

#include "common/result.h"
#include "platform/camera.h"

namespace corvanta::media {

// BT.601 studio-swing YUV to RGB in integers.
std::array<std::uint8_t, 3> yuv_to_rgb(int y, int u, int v);

// The picture has the frame's reported width and height; the bytes hold at least
// width*height*3 of them (rows from the start of the converted data). The error is a description
// of why the frame could not be turned into such a picture.
Result<std::vector<std::uint8_t>> camera_frame_to_rgb(const platform::CameraFrame& frame);

}  // namespace corvanta::media
