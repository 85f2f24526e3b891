#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

// Every test runs the real loop on this thread. A watchdog job quits it after this long, so a
// broken loop fails the test instead of hanging; no test waits for time to pass.
constexpr double kWatchdogSeconds = 10.0;

class RunLoopTest : public ::testing::Test {
 protected:
  void runWithWatchdog() {
    loop_.asyncAfter(kWatchdogSeconds, [this] {
      watchdogFired_ = true;
      loop_.quit();
    });
    loop_.run();
    EXPECT_FALSE(watchdogFired_) << "the loop was stopped by the watchdog";
  }

  RunLoop loop_;
  bool watchdogFired_ = false;
};

TEST_F(RunLoopTest, RunsPostedJobsAndDeadlinesInOrderUntilQuit) {
  std::vector<std::string> ran;
  loop_.async([&] { ran.push_back("async 1"); });
  loop_.async([&] { ran.push_back("async 2"); });
  // Read after posting, so the deadlines fall after the async jobs however slowly this thread runs.
  const double now = loop_.clock().monotonicSeconds();
  loop_.asyncAt(now + 0.03, [&] {
    ran.push_back("third deadline");
    loop_.quit();
  });
  loop_.asyncAt(now + 0.01, [&] { ran.push_back("first deadline"); });
  loop_.asyncAt(now + 0.02, [&] { ran.push_back("second deadline"); });
  runWithWatchdog();
  EXPECT_EQ(ran, (std::vector<std::string>{"async 1", "async 2", "first deadline",
                                           "second deadline", "third deadline"}));
}

TEST_F(RunLoopTest, OtherThreadsPostInOrderAndCanWaitForTheLoop) {
  std::vector<int> ran;  // main thread only
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) loop_.async([&ran, i] { ran.push_back(i); });
    // sync from another thread waits until the job ran, after the jobs posted before it.
    size_t seen = 0;
    EXPECT_EQ(loop_.sync([&] { seen = ran.size(); }), SyncResult::Ran);
    EXPECT_EQ(seen, 50u);
    loop_.async([&ran] { ran.push_back(50); });
    EXPECT_EQ(loop_.waitUntilDrained(kWatchdogSeconds), WaitResult::Drained);
    loop_.quit();
  });
  runWithWatchdog();
  poster.join();
  ASSERT_EQ(ran.size(), 51u);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(ran[i], i);
}

TEST_F(RunLoopTest, WaitingForALoopThatDoesNotRunTimesOut) {
  loop_.async([] {});
  loop_.asyncAfter(1000, [] {});  // not due: would not count
  WaitResult result = WaitResult::Drained;
  std::thread([&] { result = loop_.waitUntilDrained(0.01); }).join();
  EXPECT_EQ(result, WaitResult::TimedOut);
}

TEST_F(RunLoopTest, MainThreadIsTheMainQueueAndJobsRunOnIt) {
  EXPECT_EQ(&MainQueue::shared(), &loop_);
  EXPECT_TRUE(loop_.isCurrent());
  std::atomic<bool> currentElsewhere{true};
  std::thread([&] { currentElsewhere = loop_.isCurrent(); }).join();
  EXPECT_FALSE(currentElsewhere);
  bool currentInJob = false;
  std::thread::id jobThread;
  loop_.async([&] {
    currentInJob = loop_.isCurrent();
    jobThread = std::this_thread::get_id();
    loop_.quit();
  });
  runWithWatchdog();
  EXPECT_TRUE(currentInJob);
  EXPECT_EQ(jobThread, std::this_thread::get_id());
}

TEST_F(RunLoopTest, RepeatingTimerAndAfterJobObserversRunOnTheLoop) {
  int fires = 0;
  int observed = 0;
  Registration observer = loop_.observeAfterEachJob([&] { ++observed; });
  Timer timer;
  timer = loop_.scheduleRepeating(0.001, [&] {
    if (++fires == 3) {
      timer.cancel();
      loop_.async([&] { loop_.quit(); });
    }
  });
  runWithWatchdog();
  EXPECT_EQ(fires, 3);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(observed, 4);  // three fires and the quitting job
}

TEST_F(RunLoopTest, AThrowingJobLeavesRunAndTheNextRunGoesOn) {
  std::vector<std::string> ran;
  loop_.async([] { throw std::runtime_error("broken job"); });
  loop_.async([&] {
    ran.push_back("after");
    loop_.quit();
  });
  EXPECT_THROW(loop_.run(), std::runtime_error);
  runWithWatchdog();
  EXPECT_EQ(ran, std::vector<std::string>{"after"});
}

TEST_F(RunLoopTest, QuitBeforeRunMakesRunReturnAtOnce) {
  loop_.quit();
  loop_.run();  // returns
  bool ran = false;
  loop_.async([&] {
    ran = true;
    loop_.quit();
  });
  runWithWatchdog();
  EXPECT_TRUE(ran);
}

TEST(RunLoopDeathTest, SyncFromTheMainThreadIsRefused) {
  RunLoop loop;
#ifdef NDEBUG
  LogCapture capture;
  EXPECT_EQ(loop.sync([] {}), SyncResult::Refused);
  EXPECT_TRUE(capture.hasConsoleLine("main: sync called from inside the queue; refused"));
#else
  EXPECT_DEATH((void)loop.sync([] {}), "main: sync called from inside the queue; refused");
#endif
}

}  // namespace
}  // namespace tarn
