/*
 * Checks how raw HTTP request heads are delimited, parsed and then interpreted. One table pairs
 * each head with the status it must be refused with, while another test searches a buffer that
 * grows between two calls. The last test sends its header lines through the parser before asking
 * for body length and connection reuse, so those cases rely on the parser accepting them.
 */
#include <gtest/gtest.h>

#include "lib/http_head.h"

namespace corvanta::lib {
namespace {

TEST(HttpHead, ParsesOrRefusesTheHead) {
  std::string many = "GET / HTTP/1.1\r\n";
  // Counting from 0 through 100 gives 101 lines of 8 bytes, 808 in total, so the 431 comes from
  // the number of lines and not from the size.
  for (int i = 0; i <= 100; ++i) many += "X-A: b\r\n";
  many += "\r\n";
  struct Case {
    const char* what;
    std::string head;
    int status;  // 0: parsed
  } cases[] = {
      {"plain", "GET /a?b HTTP/1.1\r\nHost: localhost:1\r\n\r\n", 0},
      {"bare LF", "GET / HTTP/1.0\nHost: x\n\n", 0},
      {"absolute-form", "GET http://evil.example/ HTTP/1.1\r\nHost: localhost:1\r\n\r\n", 400},
      {"asterisk", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"authority-form", "CONNECT evil.example:443 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"space in target", "GET /a b HTTP/1.1\r\n\r\n", 400},
      {"no version", "GET /\r\n\r\n", 400},
      {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 505},
      {"folded line", "GET / HTTP/1.1\r\nHost: x\r\n y\r\n\r\n", 400},
      {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"control byte in value",
       "GET / HTTP/1.1\r\nX: a\x01"
       "b\r\n\r\n",
       400},
      {"101 header lines", many, 431},
      {"over 32 KiB", "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeadBytes, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    auto p = parse_request_head(c.head);
    EXPECT_EQ(p.head ? 0 : p.error.status, c.status) << c.what;
  }
  // Name lookup must ignore case, spaces around a value are dropped, and repeated names keep their
  // order.
  auto p = parse_request_head("POST /x HTTP/1.1\r\nHOST:  localhost:1 \r\nX-A: 1\r\nx-a: 2\r\n\r\n");
  ASSERT_TRUE(p.head);
  EXPECT_EQ(p.head->method, "POST");
  EXPECT_EQ(p.head->target, "/x");
  EXPECT_EQ(p.head->first("host"), "localhost:1");
  EXPECT_EQ(p.head->values("x-a"), (std::vector<std::string_view>{"1", "2"}));
}

TEST(HttpHead, FindsTheEndAcrossReads) {
  std::string buf = "GET / HTTP/1.1\r\nHost: x\r\n\r";
  EXPECT_FALSE(find_head_end(buf));
  // The blank line straddles the reads: three of its four bytes lie before this offset, so the
  // search must look back past it.
  std::size_t searched = buf.size();
  buf += "\nBODY";
  EXPECT_EQ(find_head_end(buf, searched), buf.size() - 4);
  EXPECT_EQ(find_head_end("GET / HTTP/1.0\n\nrest"), 16u);
}

TEST(HttpHead, BodyLengthAndKeepAlive) {
  auto head = [](const std::string& lines, const char* version = "HTTP/1.1") {
    // Each header line passed in brings its own line ending; only the blank line is added here.
    return *parse_request_head(std::string("POST / ") + version + "\r\n" + lines + "\r\n").head;
  };
  struct Case {
    const char* lines;
    std::optional<std::uint64_t> length;
  } cases[] = {
      {"", 0},
      {"Content-Length: 12\r\n", 12},
      {"Content-Length: 5\r\nContent-Length: 5\r\n", 5},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", std::nullopt},
      {"Content-Length: -1\r\n", std::nullopt},
      {"Content-Length: 1e3\r\n", std::nullopt},
      {"Content-Length: 99999999999999999999\r\n", std::nullopt},
      {"Transfer-Encoding: chunked\r\n", std::nullopt},
  };
  // An absent length means 0, but nullopt means refusal. The twenty-digit value exceeds
  // 18446744073709551615, the 64-bit maximum.
  for (const auto& c : cases) EXPECT_EQ(body_length(head(c.lines)), c.length) << c.lines;
  EXPECT_TRUE(keeps_alive(head("")));
  // With both tokens listed, close wins.
  EXPECT_FALSE(keeps_alive(head("Connection: Keep-Alive, close\r\n")));
  EXPECT_FALSE(keeps_alive(head("", "HTTP/1.0")));
  EXPECT_TRUE(keeps_alive(head("Connection: keep-alive\r\n", "HTTP/1.0")));
}

}  // namespace
}  // namespace corvanta::lib
