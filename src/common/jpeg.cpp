/*
 * Converts packed RGB pixels to a JPEG in memory and back through the libjpeg API. Each public
 * function owns the library struct, the ErrorManager and the output, and passes pointers to a
 * helper that makes the calls which may fail. A fatal error jumps to that helper's setjmp, which
 * returns false. The public function then destroys the struct, on success and failure alike, and
 * turns the outcome into its result.
 */
#include "common/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace corvanta {
namespace {

// Fatal library errors come back here through longjmp; nothing with a destructor may live between
// the setjmp and the library calls.
struct ErrorManager {
  // Must stay the first member: on_fatal gets a pointer to pub and casts it back to the whole
  // ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The library requires that error_exit does not return. The text is formatted before the jump,
// while cinfo still holds the error's code and parameters.
void on_fatal(j_common_ptr cinfo) {
  auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, mgr->message);
  std::longjmp(mgr->jump, 1);
}

void silent_message(j_common_ptr, int) {}
void silent_output(j_common_ptr) {}

// jpeg_std_error fills in the whole pub table, so the overrides have to come after it.
void install(ErrorManager& mgr) {
  jpeg_std_error(&mgr.pub);
  mgr.pub.error_exit = on_fatal;
  mgr.pub.emit_message = silent_message;
  mgr.pub.output_message = silent_output;
  mgr.message[0] = '\0';
}

// The encoder's part that may longjmp; kept free of objects with destructors.
bool run_compress(jpeg_compress_struct* cinfo, ErrorManager* mgr, const std::uint8_t* rgb, std::uint32_t width,
                  std::uint32_t height, int quality, unsigned char** out, unsigned long* out_size) {
  // Must precede jpeg_create_compress, which can itself report a fatal error, such as a library
  // version mismatch.
  if (setjmp(mgr->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, out, out_size);
  cinfo->image_width = width;
  cinfo->image_height = height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_colorspace(cinfo, JCS_YCbCr);
  // jpeg_set_colorspace gives luma a factor of 2, which would halve the chroma planes; equal
  // factors keep them at full size.
  for (int c = 0; c < 3; ++c) {
    cinfo->comp_info[c].h_samp_factor = 1;
    cinfo->comp_info[c].v_samp_factor = 1;
  }
  cinfo->optimize_coding = FALSE;  // the standard Huffman tables
  cinfo->write_JFIF_header = TRUE;
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo->next_scanline) * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

bool run_decompress(jpeg_decompress_struct* cinfo, ErrorManager* mgr, const std::uint8_t* data, std::size_t size,
                    RgbImage* image, const char** why) {
  if (setjmp(mgr->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    *why = "no image in JPEG stream";
    return false;
  }
  cinfo->out_color_space = JCS_RGB;
  if (!jpeg_start_decompress(cinfo)) {
    *why = "JPEG decompression could not start";
    return false;
  }
  image->width = cinfo->output_width;
  image->height = cinfo->output_height;
  // Sized only after jpeg_start_decompress, which settles the output dimensions. The rows below
  // are written straight into this buffer.
  image->pixels.resize(static_cast<std::size_t>(cinfo->output_width) * cinfo->output_height * 3);
  const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * 3;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = image->pixels.data() + static_cast<std::size_t>(cinfo->output_scanline) * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) == 0) {
      *why = "JPEG decoder returned no scanline";
      return false;
    }
  }
  if (!jpeg_finish_decompress(cinfo)) {
    *why = "JPEG decompression did not finish";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_rgb_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                         std::uint32_t height, std::uint8_t quality) {
  std::uint64_t row = 0, need = 0;
  // Two 32-bit sides times 3 can exceed even 64 bits, and a wrapped product would let a short
  // buffer pass the size check.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(width), 3u, &row) ||
      __builtin_mul_overflow(row, static_cast<std::uint64_t>(height), &need))
    return std::nullopt;
  if (rgb.size() < need) return std::nullopt;
  // A JPEG frame header holds each side in 16 bits.
  if (width == 0 || height == 0 || width > 65535 || height > 65535) return std::nullopt;
  int q = quality == 0 ? 1 : (quality > 100 ? 100 : quality);

  jpeg_compress_struct cinfo{};
  ErrorManager mgr{};
  install(mgr);
  cinfo.err = &mgr.pub;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  bool ok = run_compress(&cinfo, &mgr, rgb.data(), width, height, q, &out, &out_size);
  // Also runs after a failed run_compress: the struct started zeroed, so destroying it is valid
  // even if creation stopped early.
  jpeg_destroy_compress(&cinfo);
  std::optional<std::vector<std::uint8_t>> result;
  if (ok && out && out_size > 0) result.emplace(out, out + out_size);
  std::free(out);
  return result;
}

Result<RgbImage> decode_jpeg_rgb(std::span<const std::uint8_t> jpeg) {
  jpeg_decompress_struct cinfo{};
  ErrorManager mgr{};
  install(mgr);
  cinfo.err = &mgr.pub;
  RgbImage image;
  const char* why = nullptr;
  bool ok = run_decompress(&cinfo, &mgr, jpeg.data(), jpeg.size(), &image, &why);
  jpeg_destroy_decompress(&cinfo);
  if (ok) return image;
  // why is set for failures reported by a return value; after a longjmp it is still null and the
  // text is in mgr.message.
  return err(why ? std::string(why) : std::string(mgr.message));
}

}  // namespace corvanta
