/*
 * Checks that a ChangeLog collects the sources of changes noted while it is alive and hands them
 * over, in order and with repeats, when take() is called. Changes come from assigning a Published
 * value, from an object's own announcement and from ChangeTracker directly.
 */
#include "platform/reactive/ChangeLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/ReadRecorder.h"

namespace tarn {
namespace {

class Model : public ObservableObject {
 public:
  Published<int> count{this, 0};
  Published<int> other{this, 0};
};

// The property's own source (a read names its owner's too).
ChangeTracker::Source sourceOf(const Published<int>& property, ChangeTracker::Source owner = 0) {
  // The recorder has to exist before get() so that the read is noted in it. For model.count the
  // reads name both the property and the model, so the owner's source is skipped.
  ReadRecorder recorder;
  (void)property.get();
  for (ChangeTracker::Source source : recorder.takeReads())
    if (source != owner) return source;
  return 0;
}

TEST(ChangeLog, EveryLiveLogSeesEachChangeOfItsSourceFromAnyThread) {
  Published<int> value{0};
  const ChangeTracker::Source source = sourceOf(value);
  ChangeLog first;
  value = 1;
  ChangeLog second;  // sees only what comes after it
  // Joining at once fixes the order: the thread's change falls between the two assignments, giving
  // three entries for first and two for second.
  std::thread([&] { ChangeTracker::noteChange(source); }).join();
  value = 1;  // an equal value is a change too

  EXPECT_EQ(first.take().sources, (std::vector<ChangeTracker::Source>{source, source, source}));
  EXPECT_EQ(second.take().sources, (std::vector<ChangeTracker::Source>{source, source}));
  EXPECT_TRUE(first.take().empty()) << "taking empties it";
}

TEST(ChangeLog, AnObjectsUnpublishedChangeNamesTheObjectAndANamelessChangeIsEverything) {
  Model model;
  ChangeLog log;
  model.count = 3;
  ChangeLog::Changes changes = log.take();
  EXPECT_EQ(changes.sources, std::vector<ChangeTracker::Source>{sourceOf(model.count, model.changeSource())})
      << "a property's change does not change its siblings";
  EXPECT_FALSE(changes.isEverything);

  model.sendObjectWillChange();
  EXPECT_EQ(log.take().sources, std::vector<ChangeTracker::Source>{model.changeSource()});

  // Without a source the change cannot be narrowed down, so it sets isEverything, and that alone
  // makes the set non-empty.
  ChangeTracker::noteChange();
  changes = log.take();
  EXPECT_TRUE(changes.isEverything);
  EXPECT_FALSE(changes.empty());
}

}  // namespace
}  // namespace tarn
