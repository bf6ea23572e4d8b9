/*
 * Turns raw socket bytes into client frames and builds the server's frames. The parser works on a
 * buffer that the caller keeps appending to: it consumes bytes only when a whole frame is there,
 * so NeedMore and Error leave both the buffer and the output untouched. One call takes at most one
 * frame, and bytes of a following frame stay in the buffer for the next call.
 */
#include "lib/ws_frame.h"

#include "common/base64.h"
#include "common/digest.h"

namespace corvanta::lib {

std::string ws_accept_key(std::string_view client_key) {
  std::string text(client_key);
  text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  return base64_encode(digest(DigestKind::Sha1, text));
}

WsParse take_ws_frame(std::string& buffer, std::uint64_t max_payload, WsFrame& out) {
  if (buffer.size() < 2) return WsParse::NeedMore;
  const auto b0 = static_cast<unsigned char>(buffer[0]);
  const auto b1 = static_cast<unsigned char>(buffer[1]);
  const bool fin = b0 & 0x80;
  const unsigned op = b0 & 0x0f;
  if (b0 & 0x70) return WsParse::Error;
  const bool control = op >= 8;
  if (!(op <= 2 || (op >= 8 && op <= 10))) return WsParse::Error;
  if (!(b1 & 0x80)) return WsParse::Error;  // a client must mask
  std::uint64_t len = b1 & 0x7f;
  std::size_t at = 2;
  if (control && (len > 125 || !fin)) return WsParse::Error;
  if (len == 126) {
    if (buffer.size() < 4) return WsParse::NeedMore;
    len = (std::uint64_t(static_cast<unsigned char>(buffer[2])) << 8) | static_cast<unsigned char>(buffer[3]);
    at = 4;
  } else if (len == 127) {
    if (buffer.size() < 10) return WsParse::NeedMore;
    len = 0;
    for (int i = 0; i < 8; ++i) len = (len << 8) | static_cast<unsigned char>(buffer[2 + i]);
    at = 10;
  }
  // Tested before waiting for the payload, so an oversized announcement fails from the header
  // alone.
  if (len > max_payload) return WsParse::Error;
  if (buffer.size() < at + 4 + len) return WsParse::NeedMore;
  const unsigned char* mask = reinterpret_cast<const unsigned char*>(buffer.data()) + at;
  at += 4;
  out.fin = fin;
  out.opcode = static_cast<WsOpcode>(op);
  out.payload.assign(buffer, at, std::size_t(len));
  // The four mask bytes repeat over the payload; they are read from the buffer itself, so the
  // erase must come after.
  for (std::size_t i = 0; i < out.payload.size(); ++i) out.payload[i] = char(out.payload[i] ^ mask[i & 3]);
  buffer.erase(0, at + std::size_t(len));
  return WsParse::Frame;
}

std::string ws_frame(WsOpcode opcode, std::string_view payload) {
  std::string f;
  f.reserve(payload.size() + 10);
  f.push_back(char(0x80 | static_cast<unsigned>(opcode)));
  const std::uint64_t n = payload.size();
  if (n < 126) {
    f.push_back(char(n));
  } else if (n <= 0xffff) {
    // Lengths from 126 to 65535 follow in two bytes, high byte first: 300 becomes 126, 1, 44.
    f.push_back(char(126));
    f.push_back(char(n >> 8));
    f.push_back(char(n & 0xff));
  } else {
    f.push_back(char(127));
    for (int i = 7; i >= 0; --i) f.push_back(char((n >> (8 * i)) & 0xff));
  }
  f.append(payload);
  return f;
}

}  // namespace corvanta::lib
