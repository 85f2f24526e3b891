/*
 * Checks that globalQueue() gives the virtual loop's own queue, run in virtual time, while such a
 * loop exists, and otherwise one shared queue that runs jobs on another thread.
 */
#include "platform/dispatch/GlobalQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/VirtualMainLoop.h"

namespace tarn {
namespace {

TEST(GlobalQueue, IsVirtualUnderAVirtualLoopAndRunsWhenItDrains) {
  VirtualMainLoop loop;
  const Date start = loop.now();
  Queue& global = globalQueue();
  EXPECT_EQ(&global, &loop.globalQueue());
  EXPECT_EQ(global.label(), "global");
  bool onGlobal = false;
  double at = -1;
  global.asyncAfter(0.5, [&] {
    onGlobal = globalQueue().isCurrent();
    at = loop.now() - start;
  });
  loop.advance(1);
  EXPECT_TRUE(onGlobal);
  EXPECT_EQ(at, 0.5);
}

TEST(GlobalQueue, RunsOnABackgroundThreadWithoutAVirtualLoop) {
  // A virtual loop left installed would supply its own queue and make the thread check
  // meaningless.
  ASSERT_EQ(VirtualMainLoop::installed(), nullptr);
  std::thread::id ranOn;
  EXPECT_EQ(globalQueue().sync([&] { ranOn = std::this_thread::get_id(); }), SyncResult::Ran);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(&globalQueue(), &globalQueue());
}

}  // namespace
}  // namespace tarn
