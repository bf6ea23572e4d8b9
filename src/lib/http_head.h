#pragma once
// The head of an HTTP/1.x request, read and judged before any body byte: the asset server refuses
// what it will not serve from these fields alone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanta::lib {

// Bounds on what a client may make the server hold for one request head.
inline constexpr std::size_t kMaxHeadBytes = 32 * 1024;
inline constexpr std::size_t kMaxHeaderLines = 100;

struct RequestHead {
  std::string method;
  std::string target;  // as sent; origin-form only ("/..."), checked by parse_request_head
  int minor_version = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-case, values trimmed

  // The values of every header with this (lower-case) name, in order.
  std::vector<std::string_view> values(std::string_view name) const;
  // The first value of the header, if present.
  std::optional<std::string_view> first(std::string_view name) const;
};

struct HeadError {
  int status;          // 400 (malformed, absolute-form), 431 (too large), 505 (version)
  std::string reason;  // status text
};

// Where the head ends in `buffer`: the offset just past the blank line, or nothing yet. `from`
// skips what an earlier call has already searched.
std::optional<std::size_t> find_head_end(std::string_view buffer, std::size_t from = 0);

// Parses a complete head (request line, header lines, blank line; CRLF or bare LF). Refuses
// heads over kMaxHeadBytes or with more than kMaxHeaderLines header lines, targets that are not
// origin-form ("GET http://host/ HTTP/1.1", "*", authority-form), obs-folded lines, and bytes no
// header may hold.
struct ParsedHead {
  std::optional<RequestHead> head;
  HeadError error{0, ""};
};
ParsedHead parse_request_head(std::string_view head);

// The request's body length from Content-Length: 0 when absent; nothing when the header is
// malformed, repeated with different values, or Transfer-Encoding is present (not accepted).
std::optional<std::uint64_t> body_length(const RequestHead& head);

// True when the connection should stay open after this request.
bool keeps_alive(const RequestHead& head);

}  // namespace corvanta::lib
