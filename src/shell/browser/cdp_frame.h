#pragma once
// The browser's control pipe carries JSON messages each ended by a NUL byte. The decoder collects
// bytes as they arrive in arbitrary pieces and hands out whole messages.
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::shell::browser {

class FrameDecoder {
 public:
  // Appends bytes and returns every message completed by them, in order (without the NUL).
  std::vector<std::string> feed(std::string_view bytes);
  // Bytes of a message not yet ended.
  size_t pending() const { return buf_.size(); }

 private:
  std::string buf_;
};

// One message ready to write: the text followed by its NUL. A NUL inside the text would split the
// message on the other side, so it is refused (JSON text never needs one: it is escaped as \u0000).
bool encode_frame(std::string_view message, std::string& out);

}  // namespace corvanta::shell::browser
