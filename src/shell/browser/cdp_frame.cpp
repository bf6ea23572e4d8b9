/*
 * Splits a byte stream into NUL-ended messages, carrying an unfinished tail over to the next call,
 * and adds the ending NUL to outgoing text.
 */
#include "shell/browser/cdp_frame.h"

#include <cstring>

namespace corvanta::shell::browser {

std::vector<std::string> FrameDecoder::feed(std::string_view bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    const void* hit = std::memchr(bytes.data() + start, '\0', bytes.size() - start);
    if (!hit) {
      buf_.append(bytes.substr(start));
      break;
    }
    size_t end = static_cast<const char*>(hit) - bytes.data();
    // The pieces "ab\0c" and "d\0" give "ab" from the first call, leave "c" in buf_, and give "cd"
    // from the second.
    if (buf_.empty()) {
      out.emplace_back(bytes.substr(start, end - start));
    } else {
      buf_.append(bytes.substr(start, end - start));
      out.push_back(std::move(buf_));
      buf_.clear();
    }
    start = end + 1;
  }
  return out;
}

bool encode_frame(std::string_view message, std::string& out) {
  if (message.find('\0') != std::string_view::npos) return false;
  out.reserve(message.size() + 1);
  out.assign(message);
  out.push_back('\0');
  return true;
}

}  // namespace corvanta::shell::browser
