/*
 * Drives the tracking of refused saves with an in-memory store that can be told to refuse writes
 * and a virtual loop that moves time by hand. A refused change sets the failure and raises the
 * count, timed retries go on until a save succeeds, and a last attempt before exit reports what is
 * still unsaved.
 */
#include "model/SaveHealth.h"

#include <gtest/gtest.h>

#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

const SaveFailure kFull{SaveFailure::Cause::diskFull, "database or disk is full"};

TEST(SaveHealth, RetriesOnATimerWhileChangesAreUnsavedAndStopsOnceTheyAreSaved) {
  VirtualMainLoop loop;
  LogCapture log;
  auto defaults = std::make_shared<UserDefaultsMemory>();
  SaveHealth health(defaults);
  int published = 0;
  Cancellable changes = health.statePublisher().sink([&](const SaveHealth::State&) { ++published; });
  // Subscribing may already deliver the current state, so counting starts afresh here.
  published = 0;

  defaults->refuseWrites(kFull);
  defaults->setInteger("n", 1);
  EXPECT_EQ(health.state(), (SaveHealth::State{kFull, 1}));
  EXPECT_EQ(published, 1);
  loop.advance(5 * SaveHealth::kRetrySeconds);
  EXPECT_EQ(health.state(), (SaveHealth::State{kFull, 1})) << "its own retries are not refusals of new changes";
  EXPECT_EQ(published, 1);
  defaults->setInteger("n", 2);
  EXPECT_EQ(health.state().refusedWrites, 2u);

  // Once writes are accepted, the next retry saves the pending changes and clears the failure, but
  // the count of refusals stays at 2.
  defaults->refuseWrites(std::nullopt);
  loop.advance(SaveHealth::kRetrySeconds);
  EXPECT_EQ(health.state(), (SaveHealth::State{std::nullopt, 2}));
  EXPECT_FALSE(defaults->hasUnsavedChanges());
  EXPECT_EQ(defaults->integerForKey("n"), 2);
  // One more period lets a leftover timer fire before the queue is checked.
  loop.advance(SaveHealth::kRetrySeconds);
  EXPECT_EQ(loop.pendingCount(), 0u) << "no retry once all is saved";
}

TEST(SaveHealth, SavingBeforeExitTriesOnceMoreAndSaysWhatIsLost) {
  VirtualMainLoop loop;
  LogCapture log;
  auto defaults = std::make_shared<UserDefaultsMemory>();
  SaveHealth health(defaults);
  EXPECT_EQ(health.saveBeforeExit(), std::nullopt);
  defaults->refuseWrites(kFull);
  defaults->setInteger("a", 1);
  defaults->setInteger("b", 1);
  EXPECT_EQ(health.saveBeforeExit(), "2 change(s) could not be saved: database or disk is full");
  defaults->refuseWrites(std::nullopt);
  // The two changes were still held after the refused attempt, so this one can save them.
  EXPECT_EQ(health.saveBeforeExit(), std::nullopt);
  EXPECT_EQ(defaults->integerForKey("b"), 1);
}

}  // namespace
}  // namespace tarn
