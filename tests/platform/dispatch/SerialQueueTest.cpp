/*
 * Checks SerialQueue in two settings: on virtual time, where the queue's jobs run inside a
 * VirtualMainLoop's drain or advance, and on real time, where the queue has a thread of its own.
 * The virtual tests post jobs, drain or advance the loop, then compare what ran and when. The
 * real-thread tests get results back through promises, or use a sync as a barrier before reading
 * what the jobs wrote. Between the two groups sit the refusals: syncs that would wait for
 * themselves, which must report Refused in release builds and stop the program in debug builds.
 */
#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;

// Upper bound for every wait on a real thread: reaching it is a failure, never a timing check.
constexpr auto kDeadline = 10s;

// On virtual time

class VirtualSerialQueueTest : public ::testing::Test {
 protected:
  // The loop has to exist before a test body creates its queue, because that is what makes the
  // queue virtual. As a fixture member it also outlives the queues local to the body.
  VirtualMainLoop loop_;
};

TEST_F(VirtualSerialQueueTest, JobsRunInsideDrainInterleavedWithMainJobsInPostingOrder) {
  SerialQueue metronome("Metronome");
  ASSERT_TRUE(metronome.isVirtual());
  std::vector<std::string> ran;
  metronome.async([&] { ran.push_back("metronome 1"); });
  loop_.async([&] { ran.push_back("main"); });
  metronome.async([&] { ran.push_back("metronome 2"); });
  // Posting only stores the job; nothing runs on virtual time until the loop is drained.
  EXPECT_TRUE(ran.empty());
  loop_.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"metronome 1", "main", "metronome 2"}));
}

TEST_F(VirtualSerialQueueTest, EachJobRunsOnItsOwnQueue) {
  SerialQueue history("History");
  // Both flags start at the opposite of what is expected, so the test also fails if the job never
  // runs.
  bool onHistory = false;
  bool onMain = true;
  history.async([&] {
    onHistory = history.isCurrent();
    onMain = mainQueue().isCurrent();
  });
  EXPECT_FALSE(history.isCurrent());
  EXPECT_TRUE(mainQueue().isCurrent());
  loop_.drain();
  EXPECT_TRUE(onHistory);
  EXPECT_FALSE(onMain);
}

TEST_F(VirtualSerialQueueTest, SyncRunsInlineAfterTheQueuesJobsAlreadyDue) {
  SerialQueue metronome("Metronome");
  std::vector<std::string> ran;
  metronome.async([&] { ran.push_back("earlier"); });
  metronome.asyncAfter(1, [&] { ran.push_back("delayed"); });
  loop_.async([&] { ran.push_back("main"); });
  // The sync first runs the queue's own due job, "earlier", then its own job, without draining the
  // loop. "main" is due as well but belongs to another queue, so it waits for advance(1), which
  // runs it before reaching "delayed" at second 1.
  const SyncResult result = metronome.sync([&] {
    ran.push_back(metronome.isCurrent() ? "sync on queue" : "sync elsewhere");
  });
  EXPECT_EQ(result, SyncResult::Ran);
  EXPECT_EQ(ran, (std::vector<std::string>{"earlier", "sync on queue"}));
  loop_.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"earlier", "sync on queue", "main", "delayed"}));
}

TEST_F(VirtualSerialQueueTest, SyncIntoTheMainQueueFromAQueueJobRunsTheMainJobsDueFirst) {
  SerialQueue metronome("Metronome");
  std::vector<std::string> ran;
  // This job is posted first and starts first, yet "main" is recorded before "synced main": the
  // sync into the main queue runs the main jobs already due before its own.
  metronome.async([&] {
    EXPECT_EQ(mainQueue().sync([&] { ran.push_back("synced main"); }), SyncResult::Ran);
  });
  loop_.async([&] { ran.push_back("main"); });
  loop_.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"main", "synced main"}));
}

TEST_F(VirtualSerialQueueTest, DelayedJobsFollowVirtualTime) {
  SerialQueue history("History");
  const Date start = loop_.now();
  std::vector<double> at;
  // asyncAfter takes a delay and asyncAt a deadline on the queue's clock. The job posted second is
  // due first, at 1 s; advancing to 1.5 runs only that one, and advancing to 2.5 runs the one due
  // at 2. Each job sees its own due time as now(), not the end of the advance.
  history.asyncAfter(2, [&] { at.push_back(loop_.now() - start); });
  history.asyncAt(history.clock().monotonicSeconds() + 1, [&] { at.push_back(loop_.now() - start); });
  loop_.advance(1.5);
  EXPECT_EQ(at, std::vector<double>{1.0});
  loop_.advance(1);
  EXPECT_EQ(at, (std::vector<double>{1.0, 2.0}));
}

TEST_F(VirtualSerialQueueTest, DestroyingTheQueueDiscardsItsJobs) {
  auto captured = std::make_shared<int>(0);
  // The weak pointer shows when the job's closure is destroyed. Once `captured` is reset below,
  // only a surviving closure could keep the int alive.
  std::weak_ptr<int> watch = captured;
  {
    SerialQueue history("History");
    history.async([captured] { ++*captured; });
  }
  captured.reset();
  EXPECT_TRUE(watch.expired());
  // Zero jobs run: the loop keeps nothing of a queue that has gone.
  EXPECT_EQ(loop_.drain(), 0u);
}

TEST_F(VirtualSerialQueueTest, SyncRethrowsTheJobsException) {
  SerialQueue metronome("Metronome");
  EXPECT_THROW((void)metronome.sync([] { throw std::runtime_error("bad"); }), std::runtime_error);
  int ran = 0;
  // A job that threw must leave the queue usable, so a second sync has to run normally.
  EXPECT_EQ(metronome.sync([&] { ++ran; }), SyncResult::Ran);
  EXPECT_EQ(ran, 1);
}

// Refusals: in debug builds the assert stops the program, after the log line.

struct RefusalCase {
  const char* title;
  // Builds the queues and drains; the job that must be refused sets `ran`.
  std::function<void(bool& ran)> scenario;
  // Expected log line. In debug builds it serves as the regular expression for EXPECT_DEATH, so a
  // new row has to escape special characters there.
  const char* line;
};

TEST(SerialQueueDeathTest, SyncThatWouldWaitForItselfIsRefused) {
  // The threadsafe style runs the test binary afresh for each child process instead of going on
  // from a bare fork, which matters because one scenario starts a real thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<RefusalCase> cases = {
      {"virtual queue into itself",
       [](bool& ran) {
         VirtualMainLoop loop;
         SerialQueue metronome("Metronome");
         // Starts as Ran so that a sync that never took place is caught too: any value but Refused
         // sets `ran` below, which makes `ran` the failure flag of the whole scenario.
         SyncResult result = SyncResult::Ran;
         metronome.async([&] { result = metronome.sync([&] { ran = true; }); });
         loop.drain();
         if (result != SyncResult::Refused) ran = true;
       },
       "Metronome: sync called from inside the queue; refused"},
      {"virtual queues syncing into each other",
       [](bool& ran) {
         VirtualMainLoop loop;
         SerialQueue first("First");
         SerialQueue second("Second");
         SyncResult result = SyncResult::Ran;
         // The cycle closes one level down: first's job syncs into second, whose job syncs back
         // into first while first is still busy. The inner call is the one refused, so the log
         // line names First.
         first.async([&] {
           (void)second.sync([&] { result = first.sync([&] { ran = true; }); });
         });
         loop.drain();
         if (result != SyncResult::Refused) ran = true;
       },
       "First: sync called from inside the queue; refused"},
      {"a queue's own thread",
       [](bool& ran) {
         SerialQueue history("History");
         std::promise<SyncResult> result;
         history.async([&] { result.set_value(history.sync([&] { ran = true; })); });
         auto future = result.get_future();
         if (future.wait_for(kDeadline) != std::future_status::ready) ran = true;
         if (future.get() != SyncResult::Refused) ran = true;
       },
       "History: sync called from inside the queue; refused"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.title);
#ifdef NDEBUG
    // With asserts compiled out, the refused sync returns to its caller, so the scenario runs to
    // its end in this process and the log can be read afterwards.
    LogCapture capture;
    bool ran = false;
    c.scenario(ran);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(capture.hasConsoleLine(c.line));
#else
    // The statement runs in a child process, so `ran` is local to it and cannot be checked here;
    // only the death and its message are.
    EXPECT_DEATH(
        {
          bool ran = false;
          c.scenario(ran);
        },
        c.line);
#endif
  }
}

// On a real thread

TEST(SerialQueue, RunsJobsInOrderOnItsOwnThread) {
  // An installed main loop left over from elsewhere would make the queue virtual and the thread
  // checks below meaningless.
  ASSERT_FALSE(MainQueue::isInstalled());
  SerialQueue history("History");
  ASSERT_FALSE(history.isVirtual());
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 100; ++i) {
    // `i` is captured by value because the loop moves on before the job runs. The rest is captured
    // by reference, which holds only because the sync below waits for all the jobs before these
    // locals go.
    history.async([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      EXPECT_TRUE(history.isCurrent());
    });
  }
  // sync returns once every job before it has run.
  EXPECT_EQ(history.sync([] {}), SyncResult::Ran);
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  // All 100 ids equal the first, so a single thread ran every job; the line above shows that it is
  // not the test's thread.
  EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 100);
  EXPECT_FALSE(history.isCurrent());
}

TEST(SerialQueue, DelayedJobsOnARealThreadRunInDueOrder) {
  SerialQueue metronome("Metronome");
  // All three deadlines come from one clock reading, which sets them 10 ms apart, and they are
  // posted out of order: third, first, second.
  const double now = metronome.clock().monotonicSeconds();
  std::promise<void> done;
  std::vector<std::string> ran;  // touched only on the queue
  metronome.asyncAt(now + 0.03, [&] {
    ran.push_back("third");
    done.set_value();
  });
  metronome.asyncAt(now + 0.01, [&] { ran.push_back("first"); });
  metronome.asyncAt(now + 0.02, [&] { ran.push_back("second"); });
  metronome.async([&] { ran.push_back("now"); });
  ASSERT_EQ(done.get_future().wait_for(kDeadline), std::future_status::ready);
  // The promise is fulfilled inside the third job, which may not have returned yet. This sync
  // waits for it to end before `ran` is read and the locals are destroyed.
  EXPECT_EQ(metronome.sync([] {}), SyncResult::Ran);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "first", "second", "third"}));
}

TEST(SerialQueue, SyncFromAnotherThreadRethrowsTheJobsException) {
  SerialQueue history("History");
  try {
    (void)history.sync([] { throw std::runtime_error("rename failed"); });
    FAIL() << "sync should have rethrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "rename failed");
  }
  EXPECT_EQ(history.sync([] {}), SyncResult::Ran);
}

TEST(SerialQueue, DestructionWaitsForTheJobInProgress) {
  auto queue = std::make_unique<SerialQueue>("History");
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  queue->async([&] {
    started.set_value();
    released.wait_for(kDeadline);
    finished = true;
  });
  ASSERT_EQ(started.get_future().wait_for(kDeadline), std::future_status::ready);
  // reset() below blocks this thread until the job ends, and the job waits for `release`, so
  // another thread has to fulfil it. Were the destructor not to wait, `finished` could still be
  // false at the check.
  std::thread releaser([&] { release.set_value(); });
  queue.reset();
  releaser.join();
  EXPECT_TRUE(finished);
}

TEST(SerialQueue, AQueueDestroyedFromItsOwnJobFinishesItAndDiscardsTheRest) {
  // The queue sits in a unique_ptr that is itself shared, so the job can hold the slot that owns
  // its own queue and empty it while running.
  auto holder = std::make_shared<std::unique_ptr<SerialQueue>>(
      std::make_unique<SerialQueue>("History"));
  std::promise<void> done;
  std::atomic<bool> laterRan{false};
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  std::promise<void> bothPosted;
  // Keeps the first job from destroying the queue before the second is posted; without it the
  // second async could go through an emptied pointer.
  std::shared_future<void> posted = bothPosted.get_future().share();
  (*holder)->async([holder, &done, posted] {
    posted.wait_for(kDeadline);
    // This runs on the queue's own thread, so the destructor cannot wait for the job in progress.
    // The job must still carry on to fulfil `done`.
    holder->reset();
    done.set_value();
  });
  (*holder)->async([&laterRan, captured] { laterRan = true; });
  // From here on the second job's closure is the only owner of the int, so `watch` expires exactly
  // when that closure is destroyed.
  captured.reset();
  bothPosted.set_value();
  ASSERT_EQ(done.get_future().wait_for(kDeadline), std::future_status::ready);
  // The thread discards the rest as it ends; wait for that, with a deadline.
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!watch.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(laterRan);
}

}  // namespace
}  // namespace tarn
