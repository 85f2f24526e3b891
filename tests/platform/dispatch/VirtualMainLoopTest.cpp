/*
 * Drives a VirtualMainLoop from the test's own thread: jobs and timers are posted with due times,
 * drain runs what is due now, and advance also moves the clock forward, running each job at its
 * due time. Jobs write names or times into a vector, which is then compared with the expected
 * order. A loop is the shared main queue for as long as it lives, so the tests that need one build
 * their own and let it go at the end. Later tests cover runaway and throwing jobs, timer handles,
 * observers, destruction, and sync from another thread or from the queue itself.
 */
#include "platform/dispatch/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

// Every posting operation the main queue offers, so one table covers the orders they share.
enum class Post { Async, After, At, Repeating, Once };

// One posting in a table row. All steps of a row are posted in order before the clock moves, so
// their position is the posting order that breaks ties.
struct Step {
  Post post;
  double seconds;  // delay, deadline offset from the start, or period
  const char* name;
};

struct OrderCase {
  const char* title;
  std::vector<Step> steps;
  double advanceBy;
  std::vector<std::string> want;  // "name@seconds since start"
};

// In the timer row, "two" is posted at the start for second 2, while the timer's second fire is
// posted only when the first has run at second 1. Both are due at 2, so "two" comes before "tick".
TEST(VirtualMainLoop, RunsJobsInDueOrderWithPostingOrderForEqualTimes) {
  const std::vector<OrderCase> cases = {
      {"async jobs run in posting order",
       {{Post::Async, 0, "a"}, {Post::Async, 0, "b"}, {Post::Async, 0, "c"}},
       0,
       {"a@0", "b@0", "c@0"}},
      {"delayed jobs run by due time",
       {{Post::After, 3, "late"}, {Post::After, 1, "early"}, {Post::After, 2, "middle"}},
       5,
       {"early@1", "middle@2", "late@3"}},
      {"equal due times run in posting order",
       {{Post::After, 1, "x"}, {Post::At, 1, "y"}, {Post::After, 1, "z"}, {Post::Once, 1, "w"}},
       1,
       {"x@1", "y@1", "z@1", "w@1"}},
      {"zero, negative and NaN delays run with async jobs, in posting order",
       {{Post::After, 0, "zero"}, {Post::Async, 0, "async"}, {Post::After, -4, "negative"},
        {Post::After, std::nan(""), "nan"}},
       0,
       {"zero@0", "async@0", "negative@0", "nan@0"}},
      {"a timer interleaves by due time; each next fire counts as posted when the last ran",
       {{Post::Repeating, 1, "tick"}, {Post::After, 1.5, "half"}, {Post::After, 2, "two"}},
       3,
       {"tick@1", "half@1.5", "two@2", "tick@2", "tick@3"}},
      {"jobs beyond the advanced time wait",
       {{Post::After, 2, "in"}, {Post::After, 2.5, "out"}},
       2,
       {"in@2"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.title);
    VirtualMainLoop loop;
    std::vector<std::string> ran;
    // Holds the handles for the whole case, because a timer ends when its handle goes. Declared
    // after the loop, so the handles are destroyed before it.
    std::vector<Timer> timers;
    const double start = loop.now().secondsSinceReferenceDate;
    auto record = [&loop, &ran, start](const char* name) {
      return [&loop, &ran, start, name] {
        char when[32];
        std::snprintf(when, sizeof when, "%g", loop.now().secondsSinceReferenceDate - start);
        ran.push_back(std::string(name) + "@" + when);
      };
    };
    for (const Step& step : c.steps) {
      switch (step.post) {
        case Post::Async: loop.async(record(step.name)); break;
        case Post::After: loop.asyncAfter(step.seconds, record(step.name)); break;
        // asyncAt takes a point in time, not a delay, so the start is added. The row expecting
        // "y@1" holds only if its deadlines use the same scale as now().
        case Post::At: loop.asyncAt(start + step.seconds, record(step.name)); break;
        case Post::Repeating:
          timers.push_back(loop.scheduleRepeating(step.seconds, record(step.name)));
          break;
        case Post::Once: timers.push_back(loop.scheduleAfter(step.seconds, record(step.name))); break;
      }
    }
    // Advancing by 0 still runs what is due now, which the rows with no advance depend on.
    loop.advance(c.advanceBy);
    EXPECT_EQ(ran, c.want);
    // The clock ends at the target even when the last job came earlier: in the delayed row that
    // job runs at 3 and the clock stops at 5.
    EXPECT_DOUBLE_EQ(loop.now().secondsSinceReferenceDate - start, c.advanceBy);
  }
}

TEST(VirtualMainLoop, DrainRunsWhatJobsPostForNowButNotLater) {
  VirtualMainLoop loop;
  std::vector<std::string> ran;
  loop.async([&] {
    ran.push_back("outer");
    loop.async([&] { ran.push_back("posted by outer"); });
    loop.asyncAfter(1, [&] { ran.push_back("a second later"); });
  });
  // The two jobs are "outer" and the one it posted for now. The third is due in a second; drain
  // does not move the clock, so that job stays pending with exactly 1.0 s to go.
  EXPECT_EQ(loop.drain(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "posted by outer"}));
  EXPECT_EQ(loop.pendingCount(), 1u);
  EXPECT_EQ(loop.secondsUntilNextDue(), 1.0);
  EXPECT_EQ(loop.advance(1), 1u);
  EXPECT_EQ(loop.secondsUntilNextDue(), std::nullopt);
}

TEST(VirtualMainLoop, AJobPostedDuringAdvanceRunsAtItsOwnDueTime) {
  VirtualMainLoop loop;
  const Date start = loop.now();
  std::vector<double> at;
  loop.asyncAfter(1, [&] {
    at.push_back(loop.now() - start);
    // The delay counts from this job's due time, not from the end of the advance, so the inner job
    // runs at 1 + 0.5 = 1.5 although the loop is on its way to 10.
    loop.asyncAfter(0.5, [&] { at.push_back(loop.now() - start); });
  });
  loop.advance(10);
  EXPECT_EQ(at, (std::vector<double>{1.0, 1.5}));
  EXPECT_EQ(loop.now() - start, 10.0);
}

TEST(VirtualMainLoop, ARunawayDrainFailsWithAMessageInsteadOfHanging) {
  VirtualMainLoop loop;
  loop.setJobLimit(1000);
  // Each run posts the function again for now, so without the job limit the drain would never come
  // to an end.
  std::function<void()> again = [&] { loop.async(again); };
  loop.async(again);
  // Has to be in place before the drain, because the message is logged as well as thrown.
  LogCapture capture;
  try {
    loop.drain();
    FAIL() << "drain should have thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "VirtualMainLoop: more than 1000 jobs in one drain or advance; some job keeps "
                 "posting work");
  }
  EXPECT_TRUE(capture.hasConsoleLine(
      "VirtualMainLoop: more than 1000 jobs in one drain or advance; some job keeps posting work"));
}

TEST(VirtualMainLoop, AThrowingJobLeavesDrainAndTheRestRunsOnTheNextDrain) {
  VirtualMainLoop loop;
  std::vector<std::string> ran;
  loop.async([&] { ran.push_back("first"); });
  loop.async([] { throw std::runtime_error("broken job"); });
  loop.async([&] { ran.push_back("third"); });
  // The exception leaves through drain and uses up only the job that threw. "third" stays queued,
  // and the next drain runs it without repeating "first".
  EXPECT_THROW(loop.drain(), std::runtime_error);
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  loop.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
}

TEST(VirtualMainLoop, RepeatingTimerFiresEveryPeriodUntilItsHandleGoes) {
  VirtualMainLoop loop;
  int fires = 0;
  Timer timer = loop.scheduleRepeating(0.25, [&] { ++fires; });
  loop.advance(0.2);
  EXPECT_EQ(fires, 0);
  // The clock goes from 0.2 to 1.0, so the timer fires at 0.25, 0.5, 0.75 and 1.0: a fire due
  // exactly at the end of the advance counts.
  loop.advance(0.8);
  EXPECT_EQ(fires, 4);
  EXPECT_TRUE(timer.isActive());
  timer = Timer();  // the old handle is cancelled by the assignment
  loop.advance(10);
  EXPECT_EQ(fires, 4);
}

TEST(VirtualMainLoop, TimerCancelledFromItsOwnJobStopsAndReleasesItsCaptures) {
  VirtualMainLoop loop;
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  // Declared on its own because the job captures it by reference and needs it to exist before the
  // timer is scheduled.
  Timer timer;
  timer = loop.scheduleRepeating(1, [&timer, captured] {
    // Cancels at the third fire, at second 3, while the job is still running. The closure must
    // then be released although the handle lives on, which `watch` shows.
    if (++*captured == 3) timer.cancel();
  });
  captured.reset();
  loop.advance(10);
  EXPECT_FALSE(timer.isActive());
  EXPECT_TRUE(watch.expired());
}

TEST(VirtualMainLoop, OneShotTimerRunsOnceUnlessCancelled) {
  VirtualMainLoop loop;
  int fired = 0;
  int cancelledFired = 0;
  Timer once = loop.scheduleAfter(0.1, [&] { ++fired; });
  Timer cancelled = loop.scheduleAfter(0.1, [&] { ++cancelledFired; });
  cancelled.cancel();
  loop.advance(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelledFired, 0);
  // A one-shot timer becomes inactive by firing; nobody cancelled this handle.
  EXPECT_FALSE(once.isActive());
}

TEST(VirtualMainLoop, AfterJobObserversRunAfterEveryMainJobAndOnceWhenDrainReturns) {
  VirtualMainLoop loop;
  std::vector<std::string> log;
  Registration first = loop.observeAfterEachJob([&] { log.push_back("observer"); });
  loop.async([&] { log.push_back("job 1"); });
  loop.async([&] { log.push_back("job 2"); });
  loop.drain();
  // Five entries for two jobs: the observer runs after each job and once more as drain returns.
  EXPECT_EQ(log, (std::vector<std::string>{"job 1", "observer", "job 2", "observer", "observer"}));

  // An observer may cancel itself and others while being called.
  log.clear();
  // Declared ahead of `third` so its callback can refer to it, but registered after it. The
  // callback therefore cancels one observer that has already been called and one whose turn is
  // still to come; the latter must not run.
  Registration second;
  Registration third = loop.observeAfterEachJob([&] {
    log.push_back("third");
    first.cancel();
    second.cancel();
  });
  second = loop.observeAfterEachJob([&] { log.push_back("second"); });
  // No job is pending, so observers are called only for the return of drain.
  loop.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"observer", "third"}));
}

TEST(VirtualMainLoop, IsTheMainQueueAndItsClockWhileAlive) {
  EXPECT_FALSE(MainQueue::isInstalled());
  {
    VirtualMainLoop loop(Date{1000.0});
    EXPECT_EQ(&MainQueue::shared(), &loop);
    EXPECT_EQ(VirtualMainLoop::installed(), &loop);
    EXPECT_EQ(mainQueue().clock().now(), Date{1000.0});
    EXPECT_TRUE(mainQueue().isCurrent());
    EXPECT_EQ(mainQueue().label(), "main");
    loop.advance(2);
    EXPECT_EQ(mainQueue().clock().now(), Date{1002.0});
  }
  EXPECT_FALSE(MainQueue::isInstalled());
  EXPECT_EQ(VirtualMainLoop::installed(), nullptr);
}

TEST(VirtualMainLoop, DestructionDiscardsPendingJobsWithoutRunningThem) {
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  {
    VirtualMainLoop loop;
    loop.asyncAfter(5, [captured] { ++*captured; });
    // Leaves the pending job as the only owner, so `watch` expires only if the loop's destructor
    // frees the closure.
    captured.reset();
  }
  EXPECT_TRUE(watch.expired());
}

TEST(VirtualMainLoop, SyncFromAnotherThreadWaitsForADrainOrLearnsOfTheDiscard) {
  auto loop = std::make_unique<VirtualMainLoop>();
  int ran = 0;
  // std::launch::async puts the sync on another thread, where it queues its job and blocks until
  // this thread drains the loop.
  auto drained = std::async(std::launch::async, [&] { return loop->sync([&] { ++ran; }); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until the job is queued. A drain that came too early would find nothing to run, and
  // get() below would then wait for ever.
  while (loop->pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  loop->drain();
  EXPECT_EQ(drained.get(), SyncResult::Ran);
  EXPECT_EQ(ran, 1);

  auto discarded = std::async(std::launch::async, [&] { return loop->sync([&] { ++ran; }); });
  while (loop->pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  // Destroying the loop must wake the waiting thread with Discarded instead of running the job, so
  // `ran` stays at 1.
  loop.reset();
  EXPECT_EQ(discarded.get(), SyncResult::Discarded);
  EXPECT_EQ(ran, 1);
}

TEST(VirtualMainLoopDeathTest, SyncIntoTheMainQueueFromItIsRefused) {
  VirtualMainLoop loop;
  bool ran = false;
#ifdef NDEBUG
  LogCapture capture;
  EXPECT_EQ(loop.sync([&] { ran = true; }), SyncResult::Refused);
  EXPECT_TRUE(capture.hasConsoleLine("main: sync called from inside the queue; refused"));
#else
  EXPECT_DEATH((void)loop.sync([&] { ran = true; }),
               "main: sync called from inside the queue; refused");
#endif
  // Holds in debug builds too: there the sync runs in the child process, whose changes to `ran` do
  // not reach this one.
  EXPECT_FALSE(ran);
}

TEST(MainQueueDeathTest, UsingTheMainQueueWithNoLoopStopsWithTheFix) {
  // The pattern is a regular expression, hence the escaped parentheses. There is no NDEBUG branch
  // here: the stop is expected in release builds as well.
  EXPECT_DEATH(MainQueue::shared(), "no main loop is installed; build a RunLoop in main\\(\\)");
}

}  // namespace
}  // namespace tarn
