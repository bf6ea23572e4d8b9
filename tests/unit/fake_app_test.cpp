#include <gtest/gtest.h>

#include "support/fake_app.h"

TEST(FakeApp, RecordsEventsAndRunsPostedWork) {
  corvanta::testing::FakeApp app(false);
  int ran = 0;
  app.post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  app.drain();
  EXPECT_EQ(ran, 1);
  app.emit("x", 1);
  EXPECT_EQ(app.wait_events("x", 1, 100).size(), 1u);
}
