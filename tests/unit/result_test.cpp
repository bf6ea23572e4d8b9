/*
 * Checks that copies of a Responder share one answer: the copy's resolve wins, so the original's
 * later rejection changes nothing.
 */
#include <gtest/gtest.h>

#include "common/result.h"
#include "shell/ipc.h"

using namespace corvanta;

TEST(Responder, FirstAnswerWinsAndLaterOnesAreDropped) {
  auto sink = std::make_shared<shell::RecordingSink>();
  shell::Responder r(sink);
  shell::Responder copy = r;
  copy.resolve(42);
  r.reject_text("late");
  auto a = sink->wait();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, 42);
  EXPECT_TRUE(r.answered());
}
