#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "shell/http/body_buffer.h"

namespace {

using corvanta::shell::http::BodyBuffer;
using corvanta::shell::http::BodyRead;

BodyRead read_now(BodyBuffer& b) {
  std::promise<BodyRead> p;
  auto f = p.get_future();
  b.read([&](BodyRead r) { p.set_value(std::move(r)); });
  return f.get();
}

TEST(HttpBodyBuffer, WriterWaitsWhileTheUnreadPartIsFull) {
  constexpr size_t kHigh = 256 * 1024, kPiece = 64 * 1024, kTotal = 4 * 1024 * 1024;
  BodyBuffer b(kHigh, 100 * 1024);
  std::atomic<size_t> pushed{0};
  std::thread writer([&] {
    std::string piece(kPiece, 'z');
    while (pushed < kTotal && b.push(piece.data(), piece.size())) pushed += kPiece;
    b.finish();
  });
  // With nobody reading, the writer gets stuck at the high-water mark.
  while (b.buffered() < kHigh) std::this_thread::yield();
  EXPECT_LT(pushed.load(), kTotal);

  size_t got = 0;
  for (;;) {
    auto r = read_now(b);
    ASSERT_FALSE(r.error);
    if (r.end) break;
    EXPECT_LE(r.bytes.size(), 100u * 1024);
    EXPECT_LT(b.buffered(), kHigh + kPiece);
    got += r.bytes.size();
  }
  writer.join();
  EXPECT_EQ(got, kTotal);
}

TEST(HttpBodyBuffer, CancelReleasesTheWriterAndAnswersWaitingReads) {
  BodyBuffer b(16, 16);
  std::promise<BodyRead> waiting;
  b.read([&](BodyRead r) { waiting.set_value(std::move(r)); });  // nothing there yet: waits
  std::atomic<bool> push_result{true};
  std::thread writer([&] {
    std::string big(64, 'x');
    b.push(big.data(), big.size());                // delivered to the waiting read
    push_result = b.push(big.data(), big.size());  // full: blocks until cancelled
  });
  auto first = waiting.get_future().get();
  EXPECT_EQ(first.bytes.size(), 16u);
  while (b.buffered() < 16) std::this_thread::yield();
  b.cancel("Request cancelled");
  writer.join();
  EXPECT_FALSE(push_result);
  auto after = read_now(b);
  EXPECT_TRUE(after.end);
  EXPECT_EQ(after.error, "Request cancelled");
}

TEST(HttpBodyBuffer, AFailedTransferReachesTheReaderAfterTheDataBeforeIt) {
  BodyBuffer b;
  b.push("abc", 3);
  b.finish(std::string("Connection reset"));
  auto r = read_now(b);
  EXPECT_EQ(r.bytes, "abc");
  EXPECT_FALSE(r.error);
  auto e = read_now(b);
  EXPECT_EQ(e.error, "Connection reset");
}

}  // namespace
