// Work posted to the main thread: queued from other threads, run at once on the loop's own thread
// (a command there that waits for its posted work must not wait for itself).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/app_impl.h"
#include "shell/builder.h"

namespace corvanta::shell {
namespace {

TEST(AppPost, RunsOnTheLoopThreadAndInlineWhenAlreadyThere) {
  AppImpl app(Context{}, AppPaths{}, {}, InvokeHandler{});
  const auto loop_thread = std::this_thread::get_id();
  std::vector<std::string> order;
  std::thread::id ran_on;

  std::thread other([&] {
    app.post([&] {
      ran_on = std::this_thread::get_id();
      order.push_back("outer start");
      app.post([&] { order.push_back("inner"); });
      order.push_back("outer end");
      app.exit(0);
    });
  });
  other.join();
  EXPECT_TRUE(order.empty());  // nothing runs before the loop does
  app.run_loop();

  EXPECT_EQ(ran_on, loop_thread);
  EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner", "outer end"}));
}

}  // namespace
}  // namespace corvanta::shell
