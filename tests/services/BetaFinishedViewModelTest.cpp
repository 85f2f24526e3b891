/*
 * Shows that the view model reads the exercises and the history out of the stores while it is
 * being constructed, and that later changes to a store do not reach its data.
 */
#include "services/BetaFinishedViewModel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

TEST(BetaFinishedViewModel, GathersTheStoresOnceAndKeepsThatSnapshot) {
  VirtualMainLoop loop;
  LogCapture log;
  auto singletons = Singletons::make(std::make_shared<UserDefaultsMemory>(),
                                     {&loop.virtualClock(), audio::OutputChoice::Offline});
  const Exercise scales{"Scales", Uuid::random()};
  singletons->exercises()->setItems({scales});

  BetaFinishedViewModel viewModel(*singletons);
  // Emptied only after the view model exists: one that read the store on demand would now report 0
  // exercises, while a snapshot still holds the 1 set above.
  singletons->exercises()->setItems({});

  ASSERT_EQ(viewModel.data().allExercises.size(), 1u);
  EXPECT_EQ(viewModel.data().allExercises.front(), scales);
  EXPECT_TRUE(viewModel.data().allHistory.empty());
  EXPECT_EQ(&viewModel.singletons(), singletons.get());
}

}  // namespace
}  // namespace tarn
