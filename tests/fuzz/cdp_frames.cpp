// The browser's control pipe, read in arbitrary pieces: the first byte picks the piece sizes. The
// messages handed out plus what is still pending are exactly the input without its NULs, and every
// message is read as JSON without failing.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "shell/browser/cdp_frame.h"

FUZZ_ENTRY {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string_view in = fuzz_text(data + 1, size - 1);
  corvanta::shell::browser::FrameDecoder decoder;
  std::string joined;
  std::size_t messages = 0;
  for (std::size_t at = 0; at < in.size(); at += piece) {
    for (auto& m : decoder.feed(in.substr(at, piece))) {
      FUZZ_CHECK(m.find('\0') == std::string::npos);
      (void)nlohmann::ordered_json::parse(m, nullptr, false);
      joined += m;
      joined += '\0';
      ++messages;
    }
  }
  std::size_t nuls = 0;
  for (char c : in) nuls += c == '\0';
  FUZZ_CHECK(messages == nuls);
  FUZZ_CHECK(joined.size() + decoder.pending() == in.size());
  FUZZ_CHECK(in.substr(0, joined.size()) == joined);
  std::string frame;
  if (corvanta::shell::browser::encode_frame(in, frame)) FUZZ_CHECK(frame.size() == in.size() + 1);
  return 0;
}
