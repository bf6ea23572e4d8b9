/*
 * Wraps JPEG bytes as a data URL and hands it to the shell, turning a standard exception into an
 * error status so the capture loop can report it and carry on.
 */
#include "media/frame_payload.h"

#include <exception>
#include <string_view>

#include "common/base64.h"

namespace corvanta::media {

std::string make_frame_payload(std::span<const std::uint8_t> jpeg) {
  std::string b64 = base64_encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  std::string out;
  // The array size counts the terminating zero, which is not part of the text, hence the minus
  // one.
  out.reserve(sizeof(kFramePayloadPrefix) - 1 + b64.size());
  out.append(kFramePayloadPrefix);
  out.append(b64);
  return out;
}

Status emit_frame(shell::App& app, const std::string& event, std::string payload) {
  try {
    app.emit_latest(event, shell::Json(std::move(payload)));
    return {};
  } catch (const std::exception& e) {
    return err(e.what());
  }
}

}  // namespace corvanta::media
