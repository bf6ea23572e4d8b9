#pragma once
// The text camera and screen frames travel in: "data:image/jpeg;base64," + padded Base64.
#include <cstdint>
#include <span>
#include <string>

#include "shell/app.h"

namespace corvanta::media {

inline constexpr char kFramePayloadPrefix[] = "data:image/jpeg;base64,";

std::string make_frame_payload(std::span<const std::uint8_t> jpeg);

// Hands a frame event to the shell. Only the newest undelivered frame of an event is kept, so a
// busy main thread never collects a backlog of pictures. Errors of the shell come back as text.
Status emit_frame(shell::App& app, const std::string& event, std::string payload);

}  // namespace corvanta::media
