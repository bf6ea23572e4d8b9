#pragma once
// WebSocket framing for the command socket on the asset server: the handshake's accept key, the
// frames a client sends (always masked) and the frames the server sends (never masked).
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanta::lib {

enum class WsOpcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

struct WsFrame {
  bool fin = true;
  WsOpcode opcode = WsOpcode::Text;
  std::string payload;  // unmasked
};

enum class WsParse { NeedMore, Frame, Error };

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string ws_accept_key(std::string_view client_key);

// Takes one complete frame off the front of `buffer`. A client frame that is unmasked, uses a
// reserved bit or opcode, a control frame longer than 125 bytes or fragmented, or a payload above
// `max_payload` is an error: the connection must end.
WsParse take_ws_frame(std::string& buffer, std::uint64_t max_payload, WsFrame& out);

// One unfragmented, unmasked server frame.
std::string ws_frame(WsOpcode opcode, std::string_view payload);

}  // namespace corvanta::lib
