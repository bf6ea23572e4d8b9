/*
 * Finds, parses and interprets the head of an HTTP request without reading from a connection
 * itself. find_head_end tells when a buffer holds a complete head, parse_request_head turns that
 * text into a RequestHead or a status to answer with, and body_length and keeps_alive then read
 * the stored headers. These last two rely on the parser's lower-case names and trimmed values.
 * Nothing is kept between calls.
 */
#include "lib/http_head.h"

#include <cctype>

#include "common/ascii.h"

namespace corvanta::lib {
namespace {

bool is_token_char(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

ParsedHead fail(int status, std::string reason) { return {std::nullopt, {status, std::move(reason)}}; }

}  // namespace

// The views point into `headers`, so they last only as long as the head is neither changed nor
// destroyed.
std::vector<std::string_view> RequestHead::values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : headers)
    if (k == name) out.push_back(v);
  return out;
}

std::optional<std::string_view> RequestHead::first(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return std::string_view(v);
  return std::nullopt;
}

std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from) {
  // The checks look back over bytes before `from`, so a blank line split between two reads is
  // still found. For "GET / HTTP/1.1\r\n\r\n" the newline at 17 completes it and the result is 18.
  for (std::size_t i = from > 3 ? from - 3 : 0; i < buffer.size(); ++i) {
    if (buffer[i] != '\n') continue;
    if (i >= 1 && buffer[i - 1] == '\n') return i + 1;
    if (i >= 2 && buffer[i - 1] == '\r' && buffer[i - 2] == '\n') return i + 1;
  }
  return std::nullopt;
}

ParsedHead parse_request_head(std::string_view text) {
  if (text.size() > kMaxHeadBytes) return fail(431, "Request Header Fields Too Large");
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) return fail(400, "Bad Request");
    std::string_view line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl + 1;
    if (line.empty()) break;
    lines.push_back(line);
  }
  if (lines.empty()) return fail(400, "Bad Request");
  // The request line is not a header, so 101 lines pass and 102 are refused.
  if (lines.size() - 1 > kMaxHeaderLines) return fail(431, "Request Header Fields Too Large");

  RequestHead head;
  std::string_view rl = lines[0];
  std::size_t sp1 = rl.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : rl.find(' ', sp1 + 1);
  // Exactly two spaces are allowed; a third would leave the end of the target unclear.
  if (sp2 == std::string_view::npos || rl.find(' ', sp2 + 1) != std::string_view::npos) return fail(400, "Bad Request");
  std::string_view method = rl.substr(0, sp1), target = rl.substr(sp1 + 1, sp2 - sp1 - 1), version = rl.substr(sp2 + 1);
  if (method.empty()) return fail(400, "Bad Request");
  for (unsigned char c : method)
    if (!is_token_char(c)) return fail(400, "Bad Request");
  // Only origin-form: an absolute-form target could name another host than the Host header.
  if (target.empty() || target[0] != '/') return fail(400, "Bad Request");
  for (unsigned char c : target)
    if (c <= 0x20 || c >= 0x7F) return fail(400, "Bad Request");
  if (version == "HTTP/1.1") {
    head.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    head.minor_version = 0;
  } else if (version.starts_with("HTTP/")) {
    return fail(505, "HTTP Version Not Supported");
  } else {
    return fail(400, "Bad Request");
  }
  head.method = method;
  head.target = target;

  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Folded continuation lines are obsolete and a smuggling vector.
    if (line[0] == ' ' || line[0] == '\t') return fail(400, "Bad Request");
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail(400, "Bad Request");
    std::string_view name = line.substr(0, colon);
    // A space is no token character, so a blank before the colon is refused too.
    for (unsigned char c : name)
      if (!is_token_char(c)) return fail(400, "Bad Request");
    std::string_view value = trim(line.substr(colon + 1));
    for (unsigned char c : value)
      if ((c < 0x20 && c != '\t') || c == 0x7F) return fail(400, "Bad Request");
    head.headers.emplace_back(ascii_lower(name), std::string(value));
  }
  return {std::move(head), {0, ""}};
}

std::optional<std::uint64_t> body_length(const RequestHead& head) {
  if (head.first("transfer-encoding")) return std::nullopt;
  std::optional<std::uint64_t> length;
  for (std::string_view v : head.values("content-length")) {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so n cannot
    // overflow.
    if (v.empty() || v.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + std::uint64_t(c - '0');
    }
    // Values are compared as numbers, so "5" and "05" agree; a list such as "5, 5" fails at the
    // comma.
    if (length && *length != n) return std::nullopt;
    length = n;
  }
  return length.value_or(0);
}

bool keeps_alive(const RequestHead& head) {
  // HTTP/1.0 closes by default and HTTP/1.1 stays open; only the older version needs keep-alive.
  bool close = head.minor_version == 0, keep = false;
  for (std::string_view v : head.values("connection")) {
    std::string l = ascii_lower(v);
    for (std::size_t start = 0; start <= l.size();) {
      std::size_t comma = l.find(',', start);
      if (comma == std::string::npos) comma = l.size();
      std::string_view token = trim(std::string_view(l).substr(start, comma - start));
      // "close" wins over any "keep-alive" before or after it, in the same or another Connection
      // header.
      if (token == "close") return false;
      if (token == "keep-alive") keep = true;
      start = comma + 1;
    }
  }
  return !close || keep;
}

}  // namespace corvanta::lib
